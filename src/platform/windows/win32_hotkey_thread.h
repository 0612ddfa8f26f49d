#pragma once

#include "platform/windows/win32_api.h"
#include "platform/windows/win32_hotkeys.h"

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::win32 {

// System-wide hotkeys through RegisterHotKey. A hotkey registered without a window belongs to
// the registering thread and arrives in that thread's message queue, so one thread of our own
// does all registering and runs the message loop; the other threads hand their calls to it.
class HotkeyThread final {
public:
    using Callback = std::function<void(int id)>;

    // Starts the thread. `on_hotkey` runs on that thread with the id of the pressed hotkey.
    explicit HotkeyThread(Callback on_hotkey);
    // stop()
    ~HotkeyThread();
    HotkeyThread(const HotkeyThread&) = delete;
    HotkeyThread& operator=(const HotkeyThread&) = delete;

    // Registers `hotkey` under `id` (without auto-repeat), replacing what `id` held before.
    // Throws Win32Error when the system refuses (ERROR_HOTKEY_ALREADY_REGISTERED when the keys
    // are taken, by another program or by another id), std::logic_error after stop().
    void register_hotkey(int id, Hotkey hotkey);
    // Removes every registration made here. Throws std::logic_error after stop().
    void unregister_all();

    DWORD thread_id() const noexcept { return thread_id_; }

    // Removes the registrations and ends the thread. Not from within a callback.
    void stop();

private:
    void run(std::promise<DWORD> started);
    // Runs `work` on the hotkey thread and waits for it; its exception reaches the caller.
    void call(std::function<void()> work);
    void remove_all_registrations();

    Callback on_hotkey_;
    std::mutex mutex_; // guards stopping_ and keeps posts from following the quit message
    bool stopping_ = false;
    std::vector<int> ids_; // only used on the hotkey thread
    DWORD thread_id_ = 0;
    std::thread thread_;
};

} // namespace korvane::win32
