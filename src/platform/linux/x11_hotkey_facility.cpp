#include "platform/linux/x11_hotkey_facility.h"

#include "platform/hotkey_combination.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

KeySym keysym_for(const std::string& key) {
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z')
            return XK_a + (c - 'a');
        if (c >= '0' && c <= '9')
            return XK_0 + (c - '0');
        switch (c) {
        case ',':
            return XK_comma;
        case '.':
            return XK_period;
        case '/':
            return XK_slash;
        case ';':
            return XK_semicolon;
        case '\'':
            return XK_apostrophe;
        case '[':
            return XK_bracketleft;
        case ']':
            return XK_bracketright;
        case '\\':
            return XK_backslash;
        case '-':
            return XK_minus;
        case '=':
            return XK_equal;
        case '`':
            return XK_grave;
        }
    }
    if (key[0] == 'f' && key.size() > 1)
        return XK_F1 + (std::stoi(key.substr(1)) - 1);
    static const std::pair<const char*, KeySym> named[] = {
        {"space", XK_space},   {"enter", XK_Return},        {"escape", XK_Escape},
        {"tab", XK_Tab},       {"backspace", XK_BackSpace}, {"delete", XK_Delete},
        {"insert", XK_Insert}, {"home", XK_Home},           {"end", XK_End},
        {"pageup", XK_Prior},  {"pagedown", XK_Next},       {"up", XK_Up},
        {"down", XK_Down},     {"left", XK_Left},           {"right", XK_Right},
    };
    for (const auto& [name, sym] : named)
        if (key == name)
            return sym;
    throw std::logic_error("no keysym for key \"" + key + "\"");
}

unsigned x_modifiers(unsigned modifiers) {
    unsigned mask = 0;
    if (modifiers & hotkey_ctrl)
        mask |= ControlMask;
    if (modifiers & hotkey_alt)
        mask |= Mod1Mask;
    if (modifiers & hotkey_shift)
        mask |= ShiftMask;
    if (modifiers & hotkey_win)
        mask |= Mod4Mask;
    return mask;
}

constexpr unsigned combination_mask = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

// The modifier bit that NumLock sets on this server (usually Mod2), or 0 when it sets none.
unsigned num_lock_mask(Display* display) {
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; map && num_lock && modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == num_lock)
                mask = 1u << modifier;
    if (map)
        XFreeModifiermap(map);
    return mask;
}

// Xlib has one error handler per process, and Qt's X connection relies on its own. While a
// trap is set, errors of the trapping connection are recorded instead of reported; errors of
// any other connection still go to the handler that was there before. Traps are taken one at a
// time across all facilities so that each restores the handler it found.
std::mutex trap_mutex;
std::atomic<Display*> trapped_display{nullptr};
std::atomic<XErrorHandler> previous_handler{nullptr};
int trapped_error = 0;

int trap_handler(Display* display, XErrorEvent* event) {
    if (display == trapped_display.load()) {
        if (trapped_error == Success)
            trapped_error = event->error_code;
        return 0;
    }
    const XErrorHandler previous = previous_handler.load();
    return previous ? previous(display, event) : 0;
}

class ErrorTrap final {
public:
    explicit ErrorTrap(Display* display) : lock_(trap_mutex), display_(display) {
        trapped_error = Success;
        trapped_display.store(display);
        previous_handler.store(XSetErrorHandler(trap_handler));
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_handler.load());
        trapped_display.store(nullptr);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far; the first error code among
    // them (Success when none), then starts afresh.
    int sync() {
        XSync(display_, False);
        return std::exchange(trapped_error, Success);
    }

private:
    std::lock_guard<std::mutex> lock_;
    Display* display_;
};

std::string error_text(Display* display, int code) {
    char text[256] = {};
    XGetErrorText(display, code, text, sizeof text);
    return text;
}

struct Registration {
    std::string text;
    KeyCode keycode;
    unsigned modifiers;
    std::function<void()> callback;
};

} // namespace

struct X11HotkeyFacility::Impl {
    Display* display = nullptr;
    Window root = 0;
    int wake_pipe[2] = {-1, -1};
    std::vector<unsigned> lock_variants; // the lock-key states a grab must cover
    std::thread thread;
    std::atomic<bool> stop_requested{false};
    // Set by Xlib when the X server went away (it dies, or ends the session).
    std::atomic<bool> connection_lost{false};

    mutable std::mutex mutex;
    // Changed on the thread only; read by registrations() from anywhere.
    std::vector<Registration> registrations;
    std::deque<std::packaged_task<void()>> tasks;
    bool accepting = true;

    // The keycode of a combination key still held down: its auto-repeat presses are not new presses.
    std::optional<KeyCode> held;

    ~Impl() {
        for (int fd : wake_pipe)
            if (fd >= 0)
                ::close(fd);
    }

    void wake() const {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(wake_pipe[1], &byte, 1);
    }

    // Runs `work` on the thread and hands back its result or exception.
    void call(std::function<void()> work) {
        if (std::this_thread::get_id() == thread.get_id()) {
            work();
            return;
        }
        std::packaged_task<void()> task(std::move(work));
        auto done = task.get_future();
        {
            std::lock_guard lock(mutex);
            if (!accepting)
                throw std::runtime_error("the hotkey thread has stopped");
            tasks.push_back(std::move(task));
        }
        wake();
        done.get();
    }

    void run_tasks() {
        std::deque<std::packaged_task<void()>> due;
        {
            std::lock_guard lock(mutex);
            due.swap(tasks);
        }
        for (auto& task : due)
            task();
    }

    void run() {
        while (!stop_requested.load()) {
            run_tasks();
            // Replies read during the tasks may have queued events, so drain before waiting.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == KeyPress || event.type == KeyRelease)
                    on_key(event.xkey, event.type == KeyPress);
            }
            if (connection_lost.load())
                break;
            pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                while (::read(wake_pipe[0], buffer, sizeof buffer) > 0) {
                }
            }
        }
        {
            std::lock_guard lock(mutex);
            accepting = false;
        }
        run_tasks(); // requests that came in while stopping still get their answer
        XCloseDisplay(display);
        display = nullptr;
    }

    void on_key(const XKeyEvent& key, bool press) {
        if (!press) {
            if (held == key.keycode)
                held.reset();
            return;
        }
        if (held == key.keycode)
            return;
        held = static_cast<KeyCode>(key.keycode);
        const unsigned modifiers = key.state & combination_mask;
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(mutex);
            for (const Registration& registration : registrations)
                if (registration.keycode == key.keycode && registration.modifiers == modifiers)
                    due.push_back(registration.callback);
        }
        for (const auto& callback : due) {
            try {
                callback();
            } catch (...) {
                // A callback's failure is its own business; the next press must still work.
            }
        }
    }

    void add(const std::string& text, std::function<void()> callback) {
        const HotkeyCombination combination = parse_hotkey_combination(text);
        const KeyCode keycode = XKeysymToKeycode(display, keysym_for(combination.key));
        if (keycode == 0)
            throw std::runtime_error("key \"" + combination.key + "\" is not on this keyboard");
        const unsigned modifiers = x_modifiers(combination.modifiers);
        const bool grabbed =
            std::any_of(registrations.begin(), registrations.end(), [&](const Registration& r) {
                return r.keycode == keycode && r.modifiers == modifiers;
            });
        if (!grabbed) {
            ErrorTrap trap(display);
            for (unsigned variant : lock_variants)
                XGrabKey(display, keycode, modifiers | variant, root, False, GrabModeAsync, GrabModeAsync);
            if (const int error = trap.sync(); error != Success) {
                // Drops only our own grabs; another client's stay as they are.
                for (unsigned variant : lock_variants)
                    XUngrabKey(display, keycode, modifiers | variant, root);
                trap.sync();
                if (error == BadAccess)
                    throw std::runtime_error("\"" + text + "\" is already taken by another program");
                throw std::runtime_error("cannot grab \"" + text + "\": " + error_text(display, error));
            }
        }
        std::lock_guard lock(mutex);
        registrations.push_back({text, keycode, modifiers, std::move(callback)});
    }

    void clear() {
        {
            ErrorTrap trap(display);
            for (const Registration& registration : registrations)
                for (unsigned variant : lock_variants)
                    XUngrabKey(display, registration.keycode, registration.modifiers | variant, root);
            trap.sync();
        }
        std::lock_guard lock(mutex);
        registrations.clear();
        held.reset();
    }
};

std::unique_ptr<X11HotkeyFacility> X11HotkeyFacility::open(const char* display_name) {
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(display_name);
    if (!impl->display)
        return nullptr;
    if (::pipe2(impl->wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(impl->display);
        return nullptr;
    }
    impl->root = DefaultRootWindow(impl->display);
    // When the X server goes away, Xlib's default ends the process from this thread, racing the UI
    // thread's own end (Qt's) through the same exit handlers: now and then a crash. The UI thread
    // alone ends the process; this thread only stops. Xlib's default I/O error function exits by
    // itself, so it is replaced too (process-wide: every other connection still exits through its
    // default exit handler).
    XSetIOErrorHandler([](Display*) { return 0; });
    XSetIOErrorExitHandler(
        impl->display, [](Display*, void* data) { static_cast<Impl*>(data)->connection_lost.store(true); },
        impl.get());
    const unsigned num_lock = num_lock_mask(impl->display);
    impl->lock_variants = {0, LockMask};
    if (num_lock != 0 && num_lock != LockMask && (num_lock & combination_mask) == 0)
        impl->lock_variants.insert(impl->lock_variants.end(), {num_lock, num_lock | LockMask});
    {
        // Held keys then repeat as presses without releases, which tells repeats from new presses.
        ErrorTrap trap(impl->display);
        Bool supported = False;
        XkbSetDetectableAutoRepeat(impl->display, True, &supported);
    }
    // From here on only the thread uses the connection.
    impl->thread = std::thread([raw = impl.get()] { raw->run(); });
    return std::unique_ptr<X11HotkeyFacility>(new X11HotkeyFacility(std::move(impl)));
}

X11HotkeyFacility::X11HotkeyFacility(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11HotkeyFacility::~X11HotkeyFacility() {
    impl_->stop_requested.store(true);
    impl_->wake();
    impl_->thread.join();
}

void X11HotkeyFacility::register_hotkey(const std::string& combination, std::function<void()> callback) {
    impl_->call([&] { impl_->add(combination, std::move(callback)); });
}

void X11HotkeyFacility::remove_all() {
    impl_->call([&] { impl_->clear(); });
}

std::vector<std::string> X11HotkeyFacility::registrations() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> texts;
    for (const Registration& registration : impl_->registrations)
        texts.push_back(registration.text);
    return texts;
}

} // namespace korvane
