#include "platform/windows/win32_hotkey_thread.h"

#include "platform/windows/win32_error.h"

#include <algorithm>
#include <future>
#include <stdexcept>
#include <utility>

namespace korvane::win32 {
namespace {

// lParam carries a heap-held std::packaged_task<void()> that the hotkey thread runs and frees.
constexpr UINT run_task_message = WM_APP + 1;

} // namespace

HotkeyThread::HotkeyThread(Callback on_hotkey) : on_hotkey_(std::move(on_hotkey)) {
    std::promise<DWORD> started;
    std::future<DWORD> id = started.get_future();
    thread_ = std::thread(&HotkeyThread::run, this, std::move(started));
    thread_id_ = id.get();
}

HotkeyThread::~HotkeyThread() {
    stop();
}

void HotkeyThread::run(std::promise<DWORD> started) {
    MSG message;
    // A thread gets its message queue at its first message call; posts before that would fail.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    started.set_value(GetCurrentThreadId());

    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd) {
            DispatchMessageW(&message);
        } else if (message.message == WM_HOTKEY) {
            try {
                on_hotkey_(static_cast<int>(message.wParam));
            } catch (...) {
                // A failing action must not take the hotkeys down with it; it logs for itself.
            }
        } else if (message.message == run_task_message) {
            auto* task = reinterpret_cast<std::packaged_task<void()>*>(message.lParam);
            (*task)();
            delete task;
        }
    }
    // stop() posts nothing after the quit message, so no task is left behind in the queue.
    remove_all_registrations();
}

void HotkeyThread::call(std::function<void()> work) {
    if (std::this_thread::get_id() == thread_.get_id()) {
        work(); // from a callback: we are the hotkey thread already
        return;
    }
    auto* task = new std::packaged_task<void()>(std::move(work));
    std::future<void> done = task->get_future();
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            delete task;
            throw std::logic_error("the hotkey thread has stopped");
        }
        if (!PostThreadMessageW(thread_id_, run_task_message, 0, reinterpret_cast<LPARAM>(task))) {
            const DWORD error = GetLastError();
            delete task;
            throw Win32Error("cannot reach the hotkey thread", error);
        }
    }
    done.get();
}

void HotkeyThread::register_hotkey(int id, Hotkey hotkey) {
    call([this, id, hotkey] {
        if (const auto it = std::find(ids_.begin(), ids_.end(), id); it != ids_.end()) {
            UnregisterHotKey(nullptr, id);
            ids_.erase(it);
        }
        if (!RegisterHotKey(nullptr, id, hotkey.modifiers | MOD_NOREPEAT, hotkey.virtual_key)) {
            const DWORD error = GetLastError();
            throw Win32Error("RegisterHotKey refused the combination", error);
        }
        ids_.push_back(id);
    });
}

void HotkeyThread::unregister_all() {
    call([this] { remove_all_registrations(); });
}

void HotkeyThread::remove_all_registrations() {
    for (const int id : ids_)
        UnregisterHotKey(nullptr, id);
    ids_.clear();
}

void HotkeyThread::stop() {
    if (!thread_.joinable())
        return;
    if (std::this_thread::get_id() == thread_.get_id())
        throw std::logic_error("the hotkey thread cannot stop itself");
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // A full queue (10,000 messages) refuses a post until the thread has drained some.
        while (!PostThreadMessageW(thread_id_, WM_QUIT, 0, 0) && GetLastError() == ERROR_NOT_ENOUGH_QUOTA)
            Sleep(1);
    }
    thread_.join();
}

} // namespace korvane::win32
