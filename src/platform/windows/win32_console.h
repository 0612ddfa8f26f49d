#pragma once

#include "platform/windows/win32_api.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace korvane::win32 {

// Turns the console's Ctrl+C, Ctrl+Break, close, log-off and shut-down events into a request
// for the program's orderly end. After a close, log-off or shut-down event the system ends the
// process as soon as the handler returns, so the handler then waits (up to a limit) until the
// program says its clean-up is done.
class ConsoleCtrlHandler final {
public:
    // `on_request` runs on the system's handler thread: it must only hand the request on.
    ConsoleCtrlHandler(std::function<void()> on_request, std::chrono::milliseconds clean_up_limit);
    // Removes the handler from the console if it is installed.
    ~ConsoleCtrlHandler();
    ConsoleCtrlHandler(const ConsoleCtrlHandler&) = delete;
    ConsoleCtrlHandler& operator=(const ConsoleCtrlHandler&) = delete;

    // Registers with SetConsoleCtrlHandler. One handler per process: a second one throws
    // std::logic_error. Throws Win32Error when the system refuses.
    void install();

    // What the system calls for `event`. Answers true when the event is taken care of here.
    bool handle_event(DWORD event);

    // The program's clean-up is done: a waiting close event may now return.
    void clean_up_finished();

private:
    std::function<void()> on_request_;
    std::chrono::milliseconds clean_up_limit_;
    std::mutex mutex_;
    std::condition_variable finished_changed_;
    bool finished_ = false;
};

} // namespace korvane::win32
