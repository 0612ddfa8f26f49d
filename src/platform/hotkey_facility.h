#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

// The platform's global keyboard hook: system-wide key combinations that work whatever window
// has the focus. Callbacks run on the facility's own thread, never on the UI thread; the
// operations below may be called from any thread.
class HotkeyFacility {
public:
    virtual ~HotkeyFacility() = default;

    // Registers `combination` (a text such as "ctrl+alt+a", see parse_hotkey_combination) so that
    // pressing it calls `callback` on the facility's thread. Registering keys the process already
    // holds (in the same or another spelling) adds another callback for them. Throws std::runtime_error with
    // a description when the text cannot be parsed, the key is not on the keyboard, or another program holds
    // the keys.
    virtual void register_hotkey(const std::string& combination, std::function<void()> callback) = 0;

    // Removes every registration of the process. When it returns (called from outside a callback),
    // no callback of a removed registration is running or will run. May throw NothingRegisteredError (see
    // below) or std::runtime_error.
    virtual void remove_all() = 0;

    // The process's current registrations: their combination texts as given, in registration order.
    virtual std::vector<std::string> registrations() const = 0;
};

// What a facility may throw from remove_all() when nothing has ever been registered with it;
// callers treat it as harmless.
class NothingRegisteredError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
