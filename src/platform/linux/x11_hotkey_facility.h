#pragma once

#include "platform/hotkey_facility.h"

#include <memory>

namespace korvane {

// Global hotkeys on X11: passive key grabs on the root window, watched by a thread of its own on
// a connection of its own. Every Xlib call on that connection happens on that thread: the other
// threads hand it their requests and wait for the answer, so no display locking is needed and a
// request never interleaves with event reading.
class X11HotkeyFacility final : public HotkeyFacility {
public:
    // Connects to `display_name` (null: $DISPLAY) and starts the thread; null when no X display
    // can be opened (a console, a Wayland-only session).
    static std::unique_ptr<X11HotkeyFacility> open(const char* display_name = nullptr);

    // Stops the thread and closes the connection, which also drops every grab.
    ~X11HotkeyFacility() override;

    void register_hotkey(const std::string& combination, std::function<void()> callback) override;
    void remove_all() override;
    std::vector<std::string> registrations() const override;

private:
    struct Impl;
    explicit X11HotkeyFacility(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace korvane
