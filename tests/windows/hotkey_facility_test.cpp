/*
 * Tests WindowsHotkeyFacility, which takes hotkey texts with callbacks and holds the matching keys
 * with the system. registrations() lists each accepted text in call order, repeats of keys already
 * held included, while a refused text leaves no entry. The press test posts WM_HOTKEY straight to
 * the facility's thread instead of pressing keys, then relies on remove_all to drain the queue and
 * release the keys.
 */
#include "platform/windows/win32_hotkey_facility.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korvane::win32 {
namespace {

using Texts = std::vector<std::string>;

TEST(WindowsHotkeyFacility, KeysHeldAlreadyGetAnotherCallback) {
    WindowsHotkeyFacility facility;
    facility.register_hotkey("ctrl+alt+shift+f11", [] {});
    facility.register_hotkey("Shift + Alt + Ctrl + F11",
                             [] {}); // the same keys: no second system registration
    facility.register_hotkey("ctrl+alt+shift+f11", [] {});
    facility.register_hotkey("ctrl+alt+shift+f12", [] {});
    EXPECT_EQ(facility.registrations(), (Texts{"ctrl+alt+shift+f11", "Shift + Alt + Ctrl + F11",
                                               "ctrl+alt+shift+f11", "ctrl+alt+shift+f12"}));
}

// other_program holds ctrl+alt+shift+f10 first, so the facility's registration of it is refused.
TEST(WindowsHotkeyFacility, RefusalsCostOnlyThemselves) {
    HotkeyThread other_program([](int) {});
    other_program.register_hotkey(0, *parse_hotkey("ctrl+alt+shift+f10"));
    WindowsHotkeyFacility facility;
    EXPECT_THROW(facility.register_hotkey("ctrl+alt+nonsense", [] {}), std::runtime_error);
    EXPECT_THROW(facility.register_hotkey("ctrl+alt+shift+f10", [] {}), std::runtime_error);
    facility.register_hotkey("ctrl+alt+shift+f11", [] {});
    // Both the unparsable text and the held keys threw, yet neither blocks the later registration
    // or appears in the list.
    EXPECT_EQ(facility.registrations(), Texts{"ctrl+alt+shift+f11"});
}

TEST(WindowsHotkeyFacility, APressCallsEveryCallbackOfItsKeysUntilRemoved) {
    std::atomic<int> first{0}, second{0};
    std::promise<void> both_called;
    const auto called = [&](std::atomic<int>& count) {
        return [&, counter = &count] {
            ++*counter;
            // Fires once the two counters together reach two, that is after each callback has run.
            if (first + second == 2)
                both_called.set_value();
        };
    };
    WindowsHotkeyFacility facility;
    facility.register_hotkey("ctrl+alt+shift+f11", called(first));
    facility.register_hotkey("alt+ctrl+shift+f11", called(second));
    // What the system posts on a press; the facility numbers its registrations from zero.
    for (WPARAM id = 0; id < 10; ++id)
        ASSERT_TRUE(PostThreadMessageW(facility.thread_id(), WM_HOTKEY, id, 0));
    // Only one of the ten posted ids matches the registered keys, so the expected counts of one
    // show that a matching press calls both callbacks once and the other ids call nothing.
    both_called.get_future().wait();

    facility.remove_all(); // returns after the queued presses have been handled
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(facility.registrations(), Texts{});

    // The keys are free again for anyone.
    HotkeyThread other_program([](int) {});
    // Succeeds only if remove_all released the keys with the system, not just in the facility's
    // own list.
    EXPECT_NO_THROW(other_program.register_hotkey(0, *parse_hotkey("ctrl+alt+shift+f11")));
}

} // namespace
} // namespace korvane::win32
