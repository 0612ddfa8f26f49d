#include "platform/windows/win32_hotkey_facility.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace korvane::win32 {

WindowsHotkeyFacility::WindowsHotkeyFacility() : thread_([this](int id) { on_hotkey(id); }) {}

void WindowsHotkeyFacility::register_hotkey(const std::string& combination, std::function<void()> callback) {
    const std::optional<Hotkey> keys = parse_hotkey(combination);
    if (!keys)
        throw std::runtime_error("not a hotkey combination: \"" + combination + "\"");

    const std::lock_guard operation(operations_mutex_);
    std::optional<int> id;
    {
        const std::lock_guard lock(registrations_mutex_);
        const auto held = std::find_if(registrations_.begin(), registrations_.end(),
                                       [&](const Registration& r) { return r.keys == *keys; });
        if (held != registrations_.end())
            id = held->id;
    }
    if (!id) {
        // Application hotkey ids must lie in 0..0xBFFF.
        if (next_id_ > 0xBFFF)
            throw std::runtime_error("too many hotkeys");
        thread_.register_hotkey(next_id_, *keys);
        id = next_id_++;
    }
    const std::lock_guard lock(registrations_mutex_);
    registrations_.push_back({combination, *keys, *id, std::move(callback)});
}

void WindowsHotkeyFacility::remove_all() {
    const std::lock_guard operation(operations_mutex_);
    {
        // A press already queued finds nothing to call from here on.
        const std::lock_guard lock(registrations_mutex_);
        registrations_.clear();
    }
    // Runs on the hotkey thread after any callback in progress there has returned.
    thread_.unregister_all();
    next_id_ = 0;
}

std::vector<std::string> WindowsHotkeyFacility::registrations() const {
    const std::lock_guard lock(registrations_mutex_);
    std::vector<std::string> texts;
    for (const Registration& registration : registrations_)
        texts.push_back(registration.text);
    return texts;
}

void WindowsHotkeyFacility::on_hotkey(int id) {
    std::vector<std::function<void()>> callbacks;
    {
        const std::lock_guard lock(registrations_mutex_);
        for (const Registration& registration : registrations_)
            if (registration.id == id)
                callbacks.push_back(registration.callback);
    }
    // Outside the lock: a callback may ask for the registrations.
    for (const auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            // One failing action must not cost the others on the same keys; it logs for itself.
        }
    }
}

} // namespace korvane::win32
