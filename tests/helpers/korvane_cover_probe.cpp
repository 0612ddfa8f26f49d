// Watches a real X server ten times a second and tells how long the lock left a monitor
// uncovered: a monitor counts as covered while a visible lock window spans it and no window of
// another program (nor a window of ours that is not a dialog) lies above that lock window there.
// The end-to-end bypass tests run it beside the program.
//
// Usage: korvane_cover_probe TITLE MONITORS_FILE
//   TITLE          the lock windows' title
//   MONITORS_FILE  one monitor a line, "X Y W H"; read again whenever it changes
// Each change of state is printed as it happens ("<ms> covered", "<ms> uncovered: <why>").
// On SIGTERM or SIGINT it prints one line and ends:
//   samples N uncovered_samples U longest_uncovered_ms L focus_away_samples F
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Set only by the signal handler; the main loop tests it once per sample, so the probe ends within
// about one sampling interval.
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) {
    stop_requested = 1;
}

// Windows come and go between our requests: a vanished window is simply skipped.
int ignore_errors(Display*, XErrorEvent*) {
    // Returning 0 makes Xlib ignore the error instead of running its default handler, which ends
    // the process.
    return 0;
}

// Root-window coordinates. contains counts shared edges as inside; intersects needs an overlap of
// positive area, so rectangles that only touch do not intersect.
struct Rect {
    long x = 0, y = 0, w = 0, h = 0;
    bool contains(const Rect& o) const {
        return x <= o.x && y <= o.y && x + w >= o.x + o.w && y + h >= o.y + o.h;
    }
    bool intersects(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// lock is ours with the lock title, our_dialog is ours with a transient-for owner, ours is any
// other window of ours, foreign is everything whose class hint is not "korvane".
enum class Kind { lock, our_dialog, ours, foreign };

// frame and area belong to the root's child (usually the window manager's frame); name and kind
// come from the client window found inside it.
struct TopWindow {
    Window frame;
    Rect area;
    Kind kind;
    std::string name;
};

class Probe final {
public:
    // Interned once; with False the atoms are created if the server does not know them yet.
    Probe(Display* display, std::string title) : display_(display), title_(std::move(title)) {
        wm_state_ = XInternAtom(display_, "WM_STATE", False);
        net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    }

    // Top-level windows, bottom to top, that are on screen.
    std::vector<TopWindow> stacking() {
        std::vector<TopWindow> out;
        Window root_return, parent_return, *children = nullptr;
        unsigned count = 0;
        // XQueryTree lists the root's children in stacking order, bottom first, which
        // uncovered_reason relies on when it walks from the top.
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent_return, &children,
                        &count))
            return out;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            // Searches at most three levels below the frame for the window carrying WM_STATE;
            // without one, the frame itself is classified.
            const Window client = find_client(children[i], 3).value_or(children[i]);
            TopWindow window{children[i],
                             {attributes.x, attributes.y, attributes.width, attributes.height},
                             Kind::foreign,
                             name_of(client)};
            window.kind = classify(client, window.name);
            out.push_back(window);
        }
        if (children)
            XFree(children);
        return out;
    }

    // Whether the keyboard focus is in one of our windows.
    bool focus_is_ours() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        // No focus, or focus following the pointer, counts as not ours.
        if (focus == None || focus == PointerRoot)
            return false;
        // Up to the top-level window, then down to its client.
        Window current = focus;
        // Climbs at most eight parents and stops at the window whose parent is the root, which is
        // the top-level frame.
        for (int depth = 0; depth < 8; ++depth) {
            Window root_return, parent = None, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, current, &root_return, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == root_return || parent == None)
                break;
            current = parent;
        }
        // Goes back down to the client the same way stacking does, so both classify the same
        // window.
        const Window client = find_client(current, 3).value_or(current);
        return classify(client, name_of(client)) != Kind::foreign;
    }

private:
    // Depth-first; the first match in child order wins. With depth 0 only the window itself is
    // checked.
    std::optional<Window> find_client(Window window, int depth) {
        if (has_property(window, wm_state_))
            return window;
        if (depth == 0)
            return std::nullopt;
        Window root_return, parent_return, *children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(display_, window, &root_return, &parent_return, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i)
                found = find_client(children[i], depth - 1);
            if (children)
                XFree(children);
        }
        return found;
    }

    bool has_property(Window window, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Fetches at most one item only to learn whether the property exists; a type of None means
        // it is absent.
        const bool present = XGetWindowProperty(display_, window, property, 0, 1, False, AnyPropertyType,
                                                &type, &format, &items, &after, &data) == Success &&
                             type != None;
        if (data)
            XFree(data);
        return present;
    }

    std::string name_of(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        // Reads _NET_WM_NAME as UTF-8 up to 1024 longs; for 8-bit data items counts bytes. When it
        // is missing or empty, the legacy WM_NAME is tried.
        if (XGetWindowProperty(display_, window, net_wm_name_, 0, 1024, False, utf8_, &type, &format, &items,
                               &after, &data) == Success &&
            data)
            name.assign(reinterpret_cast<char*>(data), items);
        if (data)
            XFree(data);
        if (name.empty()) {
            char* plain = nullptr;
            if (XFetchName(display_, window, &plain) && plain) {
                name = plain;
                XFree(plain);
            }
        }
        return name;
    }

    Kind classify(Window client, const std::string& name) {
        XClassHint hint{};
        bool ours = false;
        // Either the instance or the class name "korvane" marks the window as ours.
        if (XGetClassHint(display_, client, &hint)) {
            ours = (hint.res_name && std::strcmp(hint.res_name, "korvane") == 0) ||
                   (hint.res_class && std::strcmp(hint.res_class, "korvane") == 0);
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
        if (!ours)
            return Kind::foreign;
        // The title must match exactly.
        if (name == title_)
            return Kind::lock;
        Window owner = None;
        return XGetTransientForHint(display_, client, &owner) && owner != None ? Kind::our_dialog
                                                                               : Kind::ours;
    }

    Display* display_;
    std::string title_;
    Atom wm_state_, net_wm_name_, utf8_;
};

// Empty text when every monitor is covered, otherwise why not.
std::string uncovered_reason(const std::vector<TopWindow>& stack, const std::vector<Rect>& monitors) {
    // For each monitor, the stack is walked from the top and the first decisive window wins: a
    // lock window spanning the whole monitor covers it, and a foreign or non-dialog window of ours
    // overlapping it uncovers it. Our dialogs are passed over. For example, a lock at 0 0 1920
    // 1080 below a foreign window at 100 100 200 200 gives "monitor 0: "name" above the lock".
    // Only the first uncovered monitor is reported, and an empty monitor list counts as covered.
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        std::string reason = "no lock window";
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->kind == Kind::lock && it->area.contains(monitors[m])) {
                reason.clear();
                break;
            }
            if ((it->kind == Kind::foreign || it->kind == Kind::ours) && it->area.intersects(monitors[m])) {
                reason = "\"" + it->name + "\" above the lock";
                break;
            }
        }
        if (!reason.empty())
            return "monitor " + std::to_string(m) + ": " + reason;
    }
    return {};
}

class MonitorsFile final {
public:
    explicit MonitorsFile(std::string path) : path_(std::move(path)) {}
    const std::vector<Rect>& monitors() {
        struct stat info {};
        // Re-reads only when the modification time or size has changed. size_ starts at -1, so the
        // first successful stat always reads; a failed stat keeps the last list.
        if (stat(path_.c_str(), &info) == 0 &&
            (info.st_mtim.tv_sec != seen_.tv_sec || info.st_mtim.tv_nsec != seen_.tv_nsec ||
             info.st_size != size_)) {
            seen_ = info.st_mtim;
            size_ = info.st_size;
            std::ifstream in(path_);
            std::vector<Rect> read;
            Rect r;
            // Reading stops at the first line that is not four integers; the monitors before it
            // are kept.
            while (in >> r.x >> r.y >> r.w >> r.h)
                read.push_back(r);
            monitors_ = std::move(read);
        }
        return monitors_;
    }

private:
    std::string path_;
    timespec seen_{};
    off_t size_ = -1;
    std::vector<Rect> monitors_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE MONITORS_FILE\n", argv[0]);
        return 2;
    }
    // nullptr opens the display named by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    // Installed before the first request, since windows may vanish between any two calls.
    XSetErrorHandler(ignore_errors);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);

    Probe probe(display, argv[1]);
    MonitorsFile monitors(argv[2]);
    using clock = std::chrono::steady_clock;
    // The steady clock is unaffected by wall-clock changes; all printed times are milliseconds
    // since this point.
    const auto start = clock::now();
    const auto ms_since = [&](clock::time_point t) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
    };

    long samples = 0, uncovered_samples = 0, focus_away = 0, longest = 0;
    std::optional<clock::time_point> uncovered_since;
    // "?" never equals a real state, so the first sample is always printed.
    std::string last_state = "?";
    auto next = clock::now();
    while (!stop_requested) {
        const auto now = clock::now();
        const std::string reason = uncovered_reason(probe.stacking(), monitors.monitors());
        const bool focus_ours = probe.focus_is_ours();
        ++samples;
        if (!focus_ours)
            ++focus_away;
        if (reason.empty()) {
            // Closes an uncovered run, measured from its first uncovered sample to this covered
            // one: uncovered at 300 ms and covered at 600 ms gives 300.
            if (uncovered_since)
                longest = std::max(longest, ms_since(now) - ms_since(*uncovered_since));
            uncovered_since.reset();
        } else {
            ++uncovered_samples;
            // Only the first uncovered sample of a run sets its start.
            if (!uncovered_since)
                uncovered_since = now;
        }
        const std::string state = reason.empty() ? "covered" : "uncovered: " + reason;
        if (state != last_state) {
            std::printf("%ld %s\n", ms_since(now), state.c_str());
            // Flushed so a test reading the pipe sees each change when it happens.
            std::fflush(stdout);
            last_state = state;
        }
        // The target advances from the previous target rather than from now, so slow samples do
        // not lower the rate; after an overrun, sleep_until returns at once.
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
    }
    // A run still open at the stop is measured up to now.
    if (uncovered_since)
        longest = std::max(longest, ms_since(clock::now()) - ms_since(*uncovered_since));
    std::printf("samples %ld uncovered_samples %ld longest_uncovered_ms %ld focus_away_samples %ld\n",
                samples, uncovered_samples, longest, focus_away);
    XCloseDisplay(display);
    return 0;
}
