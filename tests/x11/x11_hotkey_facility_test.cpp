/*
 * Tests X11HotkeyFacility against a live X server by registering key combinations, synthesizing
 * presses with xdotool and waiting for the callbacks. The callbacks run on the facility's own
 * thread, so Fired counts runs per name under a mutex and lets the test thread block until a count
 * is reached. press shells out to xdotool, and lock_is_on reads the lock indicators from xset.
 * Each test gets a fresh facility from SetUp and is skipped when DISPLAY is unset.
 */
#include "platform/linux/x11_hotkey_facility.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace korvane {
namespace {

// Counts callback runs by name, from whichever thread they come.
class Fired final {
public:
    std::function<void()> counter(const std::string& name) {
        // The lambda captures this, so a callback must not outlive its Fired. Notifying while
        // holding the lock means a waiter always sees the new count.
        return [this, name] {
            std::lock_guard lock(mutex_);
            ++counts_[name];
            changed_.notify_all();
        };
    }
    // Waits until `name` has fired `times` times. The bound only turns a lost key press into a
    // failure instead of a hang.
    bool wait_for(const std::string& name, int times = 1) {
        std::unique_lock lock(mutex_);
        // The predicate is re-checked after spurious wakeups. A name that never fired reads as 0
        // here and in count, because operator[] inserts it.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return counts_[name] >= times; });
    }
    int count(const std::string& name) {
        std::lock_guard lock(mutex_);
        return counts_[name];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> counts_;
};

void press(const std::string& xdotool_keys) {
    // A nonzero exit status, such as xdotool missing or failing, fails the test and reports the
    // key string.
    ASSERT_EQ(std::system(("xdotool key " + xdotool_keys).c_str()), 0) << xdotool_keys;
}

bool lock_is_on(const char* indicator) {
    // `xset q` reports e.g. "00: Caps Lock:   off    01: Num Lock:    on ..."
    FILE* pipe = ::popen("xset q", "r");
    // Returning false here makes the following ASSERT_TRUE fail rather than pass silently.
    if (!pipe)
        return false;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    ::pclose(pipe);
    const auto at = text.find(indicator);
    if (at == std::string::npos)
        return false;
    // Skips the padding after the label, e.g. "Num Lock:    on" lands on "on". For "off",
    // comparing two characters gives "of", so the result is false.
    const auto value = text.find_first_not_of(' ', at + std::string(indicator).size());
    return value != std::string::npos && text.compare(value, 2, "on") == 0;
}

class X11HotkeyFacilityTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X server (ctest runs this under xvfb-run)";
        facility = X11HotkeyFacility::open();
        ASSERT_NE(facility, nullptr);
    }
    std::unique_ptr<X11HotkeyFacility> facility;
    Fired fired;
};

TEST_F(X11HotkeyFacilityTest, PressedCombinationsFireTheirCallbacks) {
    struct Case {
        const char* combination;
        const char* keys; // as xdotool names them
    };
    const Case cases[] = {
        {"ctrl+alt+a", "ctrl+alt+a"},
        {"Ctrl+Shift+F5", "ctrl+shift+F5"},
        {"super+;", "super+semicolon"},
        {"alt+pagedown", "alt+Next"},
        {"ctrl+alt+enter", "ctrl+alt+Return"},
        {"ctrl+alt+\\", "ctrl+alt+backslash"},
        {"ctrl+alt+shift+q", "ctrl+alt+shift+q"},
    };
    // Every registration exists before any press, so each press could reach any of them.
    for (const Case& c : cases)
        facility->register_hotkey(c.combination, fired.counter(c.combination));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combination);
        press(c.keys);
        EXPECT_TRUE(fired.wait_for(c.combination));
    }
    // Fewer or more modifiers are other combinations. Events arrive in order, so once the last
    // press has fired, the ones before it have been seen.
    press("ctrl+a");
    press("ctrl+alt+shift+a");
    press("ctrl+alt+q");
    press("ctrl+alt+a");
    ASSERT_TRUE(fired.wait_for("ctrl+alt+a", 2));
    // ctrl+alt+q lacks shift, so it must not have reached the ctrl+alt+shift+q registration.
    EXPECT_EQ(fired.count("ctrl+alt+shift+q"), 1);
}

TEST_F(X11HotkeyFacilityTest, FiresWithNumLockOrCapsLockOn) {
    facility->register_hotkey("ctrl+alt+a", fired.counter("a"));
    // Both locks share the counter "a", so the expected totals are 1 after Num_Lock and 2 after
    // Caps_Lock.
    int presses = 0;
    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        // Maps the xdotool key name to the label xset prints.
        const char* indicator = std::string(lock) == "Num_Lock" ? "Num Lock:" : "Caps Lock:";
        press(lock);
        ASSERT_TRUE(lock_is_on(indicator));
        press("ctrl+alt+a");
        EXPECT_TRUE(fired.wait_for("a", ++presses));
        // Toggling back keeps the lock state from leaking into later tests on the same display.
        press(lock);
        ASSERT_FALSE(lock_is_on(indicator));
    }
}

TEST_F(X11HotkeyFacilityTest, KeysHeldByAnotherClientAreRefused) {
    {
        // A second connection, so its grab belongs to a different client.
        auto other = X11HotkeyFacility::open();
        ASSERT_NE(other, nullptr);
        other->register_hotkey("ctrl+alt+b", fired.counter("other"));
        try {
            facility->register_hotkey("ctrl+alt+b", fired.counter("b"));
            FAIL() << "registered keys another client holds";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "\"ctrl+alt+b\" is already taken by another program");
        }
        // A refused registration leaves no entry behind.
        EXPECT_TRUE(facility->registrations().empty());
        press("ctrl+alt+b");
        // The key still reaches the client that holds it.
        ASSERT_TRUE(fired.wait_for("other"));
    }
    // The other client's grabs end with its connection.
    facility->register_hotkey("ctrl+alt+b", fired.counter("b"));
    press("ctrl+alt+b");
    EXPECT_TRUE(fired.wait_for("b"));
    // The other client's callback did not run again after its connection closed at the end of the
    // scope.
    EXPECT_EQ(fired.count("other"), 1);
}

TEST_F(X11HotkeyFacilityTest, UnknownKeyNamesAreRefused) {
    // Covers an unknown key, modifiers with no key, an empty name between pluses, and empty text.
    for (const char* text : {"ctrl+alt+foo", "ctrl+alt", "ctrl++a", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(facility->register_hotkey(text, fired.counter(text)), std::runtime_error);
    }
    EXPECT_TRUE(facility->registrations().empty());
}

TEST_F(X11HotkeyFacilityTest, SameKeysTwiceFireBothAndRemoveAllSilencesThem) {
    facility->register_hotkey("ctrl+alt+a", fired.counter("first"));
    facility->register_hotkey("alt+ctrl+a", fired.counter("second"));
    // Texts are kept as given and in order, even when two name the same keys.
    EXPECT_EQ(facility->registrations(), (std::vector<std::string>{"ctrl+alt+a", "alt+ctrl+a"}));
    press("ctrl+alt+a");
    ASSERT_TRUE(fired.wait_for("first"));
    ASSERT_TRUE(fired.wait_for("second"));

    facility->remove_all();
    EXPECT_TRUE(facility->registrations().empty());
    // Events arrive in order, so once the sentinel fires, the earlier ctrl+alt+a press has already
    // been handled.
    facility->register_hotkey("ctrl+alt+s", fired.counter("sentinel"));
    press("ctrl+alt+a");
    press("ctrl+alt+s");
    ASSERT_TRUE(fired.wait_for("sentinel"));
    EXPECT_EQ(fired.count("first"), 1);
    EXPECT_EQ(fired.count("second"), 1);
}

TEST_F(X11HotkeyFacilityTest, CallbacksMayRegisterOnTheFacilityThread) {
    // Registering from inside a callback runs on the facility thread and must not block it.
    facility->register_hotkey("ctrl+alt+r", [this] {
        facility->register_hotkey("ctrl+alt+z", fired.counter("z"));
        fired.counter("r")();
    });
    press("ctrl+alt+r");
    ASSERT_TRUE(fired.wait_for("r"));
    press("ctrl+alt+z");
    EXPECT_TRUE(fired.wait_for("z"));
}

TEST_F(X11HotkeyFacilityTest, StopsWhileWaitingAndReleasesItsGrabs) {
    facility->register_hotkey("ctrl+alt+a", fired.counter("a"));
    facility.reset(); // joins the thread that sits in poll()
    auto next = X11HotkeyFacility::open();
    ASSERT_NE(next, nullptr);
    // Succeeds only if destroying the first facility released its grab.
    EXPECT_NO_THROW(next->register_hotkey("ctrl+alt+a", fired.counter("next")));
}

} // namespace
} // namespace korvane
