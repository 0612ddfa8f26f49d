/*
 * Routes the console's control events to the one installed ConsoleCtrlHandler through a
 * process-wide atomic pointer, since SetConsoleCtrlHandler takes a plain function with no context.
 * install claims the pointer before registering the function and gives it back when registration
 * fails. The destructor unregisters only while it still owns the pointer. Close, log-off and
 * shut-down events hold the system's thread until clean_up_finished sets the flag or the limit
 * runs out.
 */
#include "platform/windows/win32_console.h"

#include "platform/windows/win32_error.h"

#include <atomic>
#include <stdexcept>
#include <utility>

namespace korvane::win32 {
namespace {

std::atomic<ConsoleCtrlHandler*> installed_handler{nullptr};

// With no handler installed this answers FALSE, so the system passes the event on to its next
// handler.
BOOL WINAPI on_console_event(DWORD event) {
    ConsoleCtrlHandler* handler = installed_handler.load();
    return handler && handler->handle_event(event) ? TRUE : FALSE;
}

} // namespace

ConsoleCtrlHandler::ConsoleCtrlHandler(std::function<void()> on_request,
                                       std::chrono::milliseconds clean_up_limit)
    : on_request_(std::move(on_request)), clean_up_limit_(clean_up_limit) {}

ConsoleCtrlHandler::~ConsoleCtrlHandler() {
    ConsoleCtrlHandler* self = this;
    // Clears the pointer only if it points here, so destroying a handler that was never installed
    // leaves another one's registration in place.
    if (installed_handler.compare_exchange_strong(self, nullptr))
        SetConsoleCtrlHandler(on_console_event, FALSE);
}

void ConsoleCtrlHandler::install() {
    ConsoleCtrlHandler* none = nullptr;
    if (!installed_handler.compare_exchange_strong(none, this))
        throw std::logic_error("a console control handler is already installed");
    if (!SetConsoleCtrlHandler(on_console_event, TRUE)) {
        const DWORD error = GetLastError();
        installed_handler = nullptr;
        throw Win32Error("cannot install the console control handler", error);
    }
}

bool ConsoleCtrlHandler::handle_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // The process lives on after we return: the program ends itself once done.
        on_request_();
        return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        on_request_();
        // The system allows about 5 seconds before it ends the process regardless.
        std::unique_lock lock(mutex_);
        // The predicate also sees a clean_up_finished that ran before the wait began, and it
        // ignores spurious wake-ups.
        finished_changed_.wait_for(lock, clean_up_limit_, [this] { return finished_; });
        return true;
    }
    default:
        return false;
    }
}

void ConsoleCtrlHandler::clean_up_finished() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finished_changed_.notify_all();
}

} // namespace korvane::win32
