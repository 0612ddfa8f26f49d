// Watches for one event and prints the wall-clock time it was seen, in microseconds since the
// epoch (comparable with bash's $EPOCHREALTIME). bench/run.sh takes differences of these.
//   korvane_probe log FILE TEXT COUNT SECONDS   FILE holds TEXT at least COUNT times
//   korvane_probe window TITLE shown|gone SECONDS   a viewable managed window with that
//                                                   _NET_WM_NAME exists (or none does)
// Exits 1 when the time runs out. Polls every millisecond: cheap against what it measures.
//   korvane_probe cpu PID   prints the CPU time PID has used so far, in nanoseconds, threads that
//                           have ended included (its process CPU-time clock)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono;

long long now_us() {
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Counts TEXT in the bytes appended to FILE since the last call; the tail kept between calls
// catches a TEXT split over two reads.
class LogWatch final {
public:
    LogWatch(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {}

    int poll() {
        std::ifstream in(file_, std::ios::binary);
        if (!in)
            return found_;
        in.seekg(offset_);
        std::string fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        offset_ += static_cast<std::streamoff>(fresh.size());
        tail_ += fresh;
        std::size_t at = 0;
        while ((at = tail_.find(text_, at)) != std::string::npos) {
            ++found_;
            at += text_.size();
        }
        const std::size_t keep = text_.size() - 1;
        tail_ = tail_.size() > keep ? tail_.substr(tail_.size() - keep) : tail_;
        return found_;
    }

private:
    std::string file_;
    std::string text_;
    std::streamoff offset_ = 0;
    std::string tail_;
    int found_ = 0;
};

int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

// True when a window the window manager manages has this title and is viewable. A window that
// goes away between the list and the query raises an X error, which is ignored.
bool window_shown(Display* display, const std::string& title) {
    static const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    static const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), client_list, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return false;
    const auto* windows = reinterpret_cast<const Window*>(data);
    bool shown = false;
    for (unsigned long i = 0; i < count && !shown; ++i) {
        unsigned char* name = nullptr;
        unsigned long length;
        if (XGetWindowProperty(display, windows[i], net_name, 0, 1024, False, utf8, &type, &format, &length,
                               &after, &name) == Success &&
            name) {
            if (title == std::string(reinterpret_cast<char*>(name), length)) {
                XWindowAttributes attributes;
                shown = XGetWindowAttributes(display, windows[i], &attributes) &&
                        attributes.map_state == IsViewable;
            }
            XFree(name);
        }
    }
    XFree(data);
    return shown;
}

int usage() {
    std::fprintf(stderr, "usage: korvane_probe log FILE TEXT COUNT SECONDS\n"
                         "       korvane_probe window TITLE shown|gone SECONDS\n"
                         "       korvane_probe cpu PID\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    if (mode == "log" && argc == 6) {
        LogWatch watch(argv[2], argv[3]);
        const int count = std::atoi(argv[4]);
        const auto end = steady_clock::now() + seconds(std::atoi(argv[5]));
        while (steady_clock::now() < end) {
            if (watch.poll() >= count) {
                std::printf("%lld\n", now_us());
                return 0;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        return 1;
    }
    if (mode == "cpu" && argc == 3) {
        clockid_t clock{};
        timespec used{};
        if (clock_getcpuclockid(static_cast<pid_t>(std::atoll(argv[2])), &clock) != 0 ||
            clock_gettime(clock, &used) != 0) {
            std::fprintf(stderr, "korvane_probe: no CPU clock for process %s\n", argv[2]);
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
        return 0;
    }
    if (mode == "window" && argc == 5) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "korvane_probe: cannot open the display\n");
            return 2;
        }
        XSetErrorHandler(ignore_x_errors);
        const bool want_shown = std::strcmp(argv[3], "shown") == 0;
        const auto end = steady_clock::now() + seconds(std::atoi(argv[4]));
        while (steady_clock::now() < end) {
            if (window_shown(display, argv[2]) == want_shown) {
                std::printf("%lld\n", now_us());
                return 0;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        return 1;
    }
    return usage();
}
