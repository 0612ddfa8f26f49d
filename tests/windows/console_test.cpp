#include "platform/windows/win32_console.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korvane::win32 {
namespace {

// Long enough never to run out in a test: a handler that wrongly waits hangs the test instead.
constexpr auto no_limit = std::chrono::hours(1);

TEST(ConsoleCtrlHandler, InterruptsAskForTheEndAndReturnAtOnce) {
    int requests = 0;
    ConsoleCtrlHandler handler([&] { ++requests; }, no_limit);
    EXPECT_TRUE(handler.handle_event(CTRL_C_EVENT));
    EXPECT_TRUE(handler.handle_event(CTRL_BREAK_EVENT));
    EXPECT_EQ(requests, 2);
}

TEST(ConsoleCtrlHandler, CloseEventsWaitForTheCleanUp) {
    for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        std::promise<void> requested;
        std::atomic<bool> cleaned_up{false};
        ConsoleCtrlHandler handler([&] { requested.set_value(); }, no_limit);
        // As the system does: on a thread of its own, and the process ends once it returns.
        auto returned = std::async(std::launch::async, [&] {
            const bool handled = handler.handle_event(event);
            return handled && cleaned_up.load();
        });
        requested.get_future().wait();
        cleaned_up = true;
        handler.clean_up_finished();
        EXPECT_TRUE(returned.get()) << event;
    }
}

TEST(ConsoleCtrlHandler, ACloseAfterTheCleanUpReturnsAtOnce) {
    ConsoleCtrlHandler handler([] {}, no_limit);
    handler.clean_up_finished();
    EXPECT_TRUE(handler.handle_event(CTRL_CLOSE_EVENT));
}

TEST(ConsoleCtrlHandler, OtherEventsArePassedOn) {
    bool requested = false;
    ConsoleCtrlHandler handler([&] { requested = true; }, no_limit);
    EXPECT_FALSE(handler.handle_event(3)); // unassigned event number
    EXPECT_FALSE(requested);
}

TEST(ConsoleCtrlHandler, OneHandlerPerProcess) {
    ConsoleCtrlHandler first([] {}, no_limit);
    first.install();
    {
        ConsoleCtrlHandler second([] {}, no_limit);
        EXPECT_THROW(second.install(), std::logic_error);
    }
    ConsoleCtrlHandler third([] {}, no_limit);
    EXPECT_THROW(third.install(), std::logic_error); // still the first one's
}

} // namespace
} // namespace korvane::win32
