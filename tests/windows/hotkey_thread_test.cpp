/*
 * Tests HotkeyThread, which registers keys with the system under caller-chosen ids and calls one
 * callback with the id of each WM_HOTKEY on its own thread. error_of turns a thrown Win32Error
 * into its code and a normal return into ERROR_SUCCESS, so each registration result compares as a
 * number. Presses are simulated by posting WM_HOTKEY to thread_id(). The futures wait at most
 * thirty seconds, so a lost message fails the test instead of hanging it.
 */
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_hotkey_thread.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korvane::win32 {
namespace {

// Keys nobody else is likely to hold on a test machine.
constexpr Hotkey first_keys{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F11};
constexpr Hotkey second_keys{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F12};

// Exceptions other than Win32Error pass through unchanged.
template <typename Action> std::uint32_t error_of(Action&& action) {
    try {
        action();
    } catch (const Win32Error& e) {
        return e.code();
    }
    return ERROR_SUCCESS;
}

TEST(HotkeyThread, RegistrationAnswers) {
    HotkeyThread hotkeys([](int) {});
    EXPECT_EQ(error_of([&] { hotkeys.register_hotkey(1, first_keys); }), ERROR_SUCCESS);
    // The same keys twice: the system refuses, also within one process.
    EXPECT_EQ(error_of([&] { hotkeys.register_hotkey(2, first_keys); }), ERROR_HOTKEY_ALREADY_REGISTERED);
    // An id registered again gives up its old keys.
    EXPECT_EQ(error_of([&] { hotkeys.register_hotkey(1, second_keys); }), ERROR_SUCCESS);
    // Id 1 moved to second_keys, so first_keys are free again for id 2.
    EXPECT_EQ(error_of([&] { hotkeys.register_hotkey(2, first_keys); }), ERROR_SUCCESS);

    hotkeys.unregister_all();
    // unregister_all released every key, so both sets register again under new ids.
    EXPECT_EQ(error_of([&] { hotkeys.register_hotkey(3, first_keys); }), ERROR_SUCCESS);
    EXPECT_EQ(error_of([&] { hotkeys.register_hotkey(4, second_keys); }), ERROR_SUCCESS);
}

TEST(HotkeyThread, StoppingFreesTheKeys) {
    {
        HotkeyThread hotkeys([](int) {});
        hotkeys.register_hotkey(1, first_keys);
        hotkeys.stop();
        // Once stopped, the thread refuses registrations with logic_error rather than a Win32
        // code.
        EXPECT_THROW(hotkeys.register_hotkey(2, second_keys), std::logic_error);
    }
    // Leaving the scope above destroyed the stopped thread; first_keys registering here shows that
    // stop released them.
    HotkeyThread other([](int) {});
    EXPECT_EQ(error_of([&] { other.register_hotkey(1, first_keys); }), ERROR_SUCCESS);
}

TEST(HotkeyThread, APressReachesTheCallbackOnTheHotkeyThread) {
    std::promise<std::pair<int, DWORD>> pressed;
    HotkeyThread hotkeys([&](int id) { pressed.set_value({id, GetCurrentThreadId()}); });
    hotkeys.register_hotkey(7, first_keys);
    // What the system posts when the keys are pressed.
    ASSERT_TRUE(
        PostThreadMessageW(hotkeys.thread_id(), WM_HOTKEY, 7, MAKELPARAM(first_keys.modifiers, VK_F11)));
    auto answer = pressed.get_future();
    // A bound against hanging, not a measurement.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The callback ran on the thread that thread_id names, with the id given to register_hotkey.
    EXPECT_EQ(answer.get(), std::make_pair(7, hotkeys.thread_id()));
}

TEST(HotkeyThread, CallbacksMayChangeTheRegistrations) {
    std::promise<std::uint32_t> answered;
    // Set only after construction, because the callback needs the object it is passed into.
    HotkeyThread* self = nullptr;
    HotkeyThread hotkeys([&](int) {
        self->unregister_all();
        // Registration changes made from inside the callback, on the hotkey thread itself, take
        // effect: first_keys are free again right after unregister_all.
        answered.set_value(error_of([&] { self->register_hotkey(2, first_keys); }));
    });
    self = &hotkeys;
    hotkeys.register_hotkey(1, first_keys);
    ASSERT_TRUE(PostThreadMessageW(hotkeys.thread_id(), WM_HOTKEY, 1, 0));
    auto answer = answered.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(answer.get(), ERROR_SUCCESS);
}

} // namespace
} // namespace korvane::win32
