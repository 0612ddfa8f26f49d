#pragma once

#include "platform/hotkey_facility.h"
#include "platform/windows/win32_hotkey_thread.h"

#include <mutex>

namespace korvane::win32 {

// The global keyboard hook on Windows. The system takes each set of keys once, so keys that the
// process already holds (under any spelling) get one more callback instead of a second
// RegisterHotKey, which the system would refuse.
// register_hotkey and remove_all may be called from a callback only while no other thread is
// inside them: they wait for the hotkey thread, which would be waiting for them.
class WindowsHotkeyFacility final : public HotkeyFacility {
public:
    WindowsHotkeyFacility();

    void register_hotkey(const std::string& combination, std::function<void()> callback) override;
    void remove_all() override;
    std::vector<std::string> registrations() const override;

    // The thread to which the system posts the presses (WM_HOTKEY).
    DWORD thread_id() const noexcept { return thread_.thread_id(); }

private:
    struct Registration {
        std::string text;
        Hotkey keys;
        int id; // of the system registration holding these keys
        std::function<void()> callback;
    };

    void on_hotkey(int id);

    std::mutex operations_mutex_; // one register_hotkey or remove_all at a time
    int next_id_ = 0;             // guarded by operations_mutex_
    mutable std::mutex registrations_mutex_;
    std::vector<Registration> registrations_;
    // Last: it stops (and so stops calling on_hotkey) before the members above go.
    HotkeyThread thread_;
};

} // namespace korvane::win32
