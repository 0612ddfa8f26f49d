/*
 * Checks how HotkeyManager builds its map of four actions plus a force-exit combination from the
 * settings store, registers them with a FakeHotkeyFacility, and turns key presses into
 * FakeController calls. Building a manager clears the facility and registers the map at once, so
 * each test prepares the store and the facility's behaviour before the constructor runs. It then
 * compares the facility's registrations, the captured log records and the controller's recorded
 * calls. A press runs on the hook's thread, which only logs and posts.
 * QCoreApplication::sendPostedEvents runs the posted action, so tests can assert between the press
 * and the flush.
 */
#include "hotkey_manager.h"

#include "config/config_manager.h"
#include "platform/platform.h"
#include "support/fake_controller.h"
#include "support/fake_hotkey_facility.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

using Records = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Record logged for the stored default map, where quitting is ctrl+alt+e; it differs from the
// built-in fallback, which quits with ctrl+alt+q.
const std::string set_up_defaults =
    "INFO - 快捷键已设置: {'show_window': 'ctrl+alt+a', 'hide_window': 'ctrl+alt+h', "
    "'immediate_lock': 'ctrl+alt+l', 'quit_program': 'ctrl+alt+e'}";
// Logged last in every setup that reaches the force-exit combination.
const std::string force_exit_line = "INFO - 强制退出快捷键: ctrl+alt+shift+q";
// Logged by each successful clearing; a setup logs one and a reload logs two.
const std::string cleared = "INFO - 已清除所有快捷键";

// Reopens the controller's store on a settings file holding `document` (plain JSON, which the
// store reads like its own).
void use_settings(FakeController& controller, const Json& document) {
    const QString folder = make_temp_folder(QStringLiteral("hotkeys"));
    // ConfigManager below is pointed at the folder, so the file must sit inside it under this
    // name.
    QFile file(folder + QStringLiteral("/st.pt"));
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open stops the store
    // swap but lets the calling test run on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string text = document.dump();
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    // The TimeChecker refers to *store, so it is dropped before the store is replaced and never
    // refers to a destroyed store.
    controller.checker.reset();
    controller.store = std::make_unique<ConfigManager>(folder, controller.system_info);
    // Rebuilt on the new store, with the same fake clock as before.
    controller.checker = std::make_unique<TimeChecker>(*controller.store, controller.fake_clock);
}

// Starts from the default document; nullopt erases "hotkeys" entirely, so the manager must fall
// back to its built-in map rather than read an empty one.
Json with_hotkeys(std::optional<Json> hotkeys) {
    Json document = ConfigManager::default_document();
    if (hotkeys)
        document["hotkeys"] = *hotkeys;
    else
        document.erase("hotkeys");
    return document;
}

class HotkeyManagerTest : public testing::Test {
protected:
    FakeController controller;
    FakeHotkeyFacility facility;

    // A key press on the hook's thread, then the UI loop running what it posted.
    int press(const std::string& combination) {
        // Returns how many registered handlers matched; 0 means the combination is not registered.
        const int fired = facility.press(combination);
        // Runs what the press posted, so the controller calls are visible when this returns.
        QCoreApplication::sendPostedEvents();
        return fired;
    }
};

// One setup scenario: the stored map, the combinations the facility refuses, and the registrations
// and log records expected in order.
struct SetupCase {
    const char* what;
    std::optional<Json> hotkeys; // the stored map; nullopt: the document has none
    std::set<std::string> refused;
    Texts registrations;
    Records records;
};

// Registrations always follow show, hide, lock, quit and then force exit, whatever the stored
// order; conflicts compare whole texts, so "alt+ctrl+a" and "ctrl+alt+a" never collide.
TEST(HotkeyManager, SetupRegistersTheMapInUseAndLogsIt) {
    const std::string all_default =
        "INFO - 快捷键已设置: {'show_window': 'ctrl+alt+a', 'hide_window': 'ctrl+alt+h', "
        "'immediate_lock': 'ctrl+alt+l', 'quit_program': 'ctrl+alt+q'}";
    const SetupCase cases[] = {
        {"no map at all: the four defaults",
         std::nullopt,
         {},
         {"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+q", "ctrl+alt+shift+q"},
         {cleared, all_default, force_exit_line}},
        {"a new installation quits with ctrl+alt+e",
         ConfigManager::default_document()["hotkeys"],
         {},
         {"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+e", "ctrl+alt+shift+q"},
         {cleared, set_up_defaults, force_exit_line}},
        {"a missing entry takes its default, unknown names are ignored",
         Json{{"other", "ctrl+alt+x"},
              {"quit_program", "alt+f4"},
              {"show_window", "super+1"},
              {"immediate_lock", "ctrl+shift+;"}},
         {},
         {"super+1", "ctrl+alt+h", "ctrl+shift+;", "alt+f4", "ctrl+alt+shift+q"},
         {cleared,
          "INFO - 快捷键已设置: {'show_window': 'super+1', 'hide_window': 'ctrl+alt+h', "
          "'immediate_lock': 'ctrl+shift+;', 'quit_program': 'alt+f4'}",
          force_exit_line}},
        {"the same combination twice: a conflict, both registered",
         Json{{"show_window", "ctrl+alt+a"},
              {"hide_window", "ctrl+alt+a"},
              {"immediate_lock", "ctrl+alt+l"},
              {"quit_program", "ctrl+alt+e"}},
         {},
         {"ctrl+alt+a", "ctrl+alt+a", "ctrl+alt+l", "ctrl+alt+e", "ctrl+alt+shift+q"},
         {cleared, "WARNING - 快捷键冲突检测: ctrl+alt+a 已被其他程序占用",
          "INFO - 快捷键已设置: {'show_window': 'ctrl+alt+a', 'hide_window': 'ctrl+alt+a', "
          "'immediate_lock': 'ctrl+alt+l', 'quit_program': 'ctrl+alt+e'}",
          force_exit_line}},
        {"the same keys in another order are another text: no conflict",
         Json{{"show_window", "ctrl+alt+a"},
              {"hide_window", "alt+ctrl+a"},
              {"immediate_lock", "ctrl+alt+l"},
              {"quit_program", "ctrl+alt+e"}},
         {},
         {"ctrl+alt+a", "alt+ctrl+a", "ctrl+alt+l", "ctrl+alt+e", "ctrl+alt+shift+q"},
         {cleared,
          "INFO - 快捷键已设置: {'show_window': 'ctrl+alt+a', 'hide_window': 'alt+ctrl+a', "
          "'immediate_lock': 'ctrl+alt+l', 'quit_program': 'ctrl+alt+e'}",
          force_exit_line}},
        {"an action on the force-exit keys keeps them; force exit stays unregistered",
         Json{{"show_window", "ctrl+alt+a"},
              {"hide_window", "ctrl+alt+h"},
              {"immediate_lock", "ctrl+alt+l"},
              {"quit_program", "ctrl+alt+shift+q"}},
         {},
         {"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+shift+q"},
         {cleared, "WARNING - 强制退出快捷键 ctrl+alt+shift+q 已被占用",
          "INFO - 快捷键已设置: {'show_window': 'ctrl+alt+a', 'hide_window': 'ctrl+alt+h', "
          "'immediate_lock': 'ctrl+alt+l', 'quit_program': 'ctrl+alt+shift+q'}",
          force_exit_line}},
        {"a refused combination costs only itself",
         ConfigManager::default_document()["hotkeys"],
         {"ctrl+alt+h"},
         {"ctrl+alt+a", "ctrl+alt+l", "ctrl+alt+e", "ctrl+alt+shift+q"},
         {cleared, "ERROR - 注册快捷键 ctrl+alt+h 失败: \"ctrl+alt+h\" is already taken by another program",
          set_up_defaults, force_exit_line}},
        {"a refused force exit ends the setup; what is registered stays",
         ConfigManager::default_document()["hotkeys"],
         {"ctrl+alt+shift+q"},
         {"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+e"},
         {cleared, "ERROR - 设置快捷键失败: \"ctrl+alt+shift+q\" is already taken by another program"}},
    };
    // A fresh controller and facility per case, so no registration or log from one case reaches
    // the next.
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeController controller;
        FakeHotkeyFacility facility;
        // Set before construction, because the constructor does all the registering.
        facility.refused = c.refused;
        use_settings(controller, with_hotkeys(c.hotkeys));
        // Captured after use_settings, so only the manager's records are compared.
        const LogCapture log;
        const HotkeyManager manager(controller, &facility);
        EXPECT_EQ(facility.registrations(), c.registrations);
        EXPECT_EQ(log.records(), c.records);
        // The map in use keeps exactly four entries in fixed order, even when names were unknown,
        // entries were missing or the force-exit registration was refused.
        ASSERT_EQ(manager.hotkeys().size(), 4u);
        EXPECT_EQ(manager.hotkeys()[0].first, "show_window");
        EXPECT_EQ(manager.hotkeys()[3].first, "quit_program");
    }
}

TEST_F(HotkeyManagerTest, ClearingFailuresAreLoggedAndSetupGoesOn) {
    // With this flag the construction's clearing logs nothing at all, so the records start at the
    // setup line.
    facility.report_nothing_registered = true; // the first clearing meets an empty facility
    const LogCapture first;
    HotkeyManager manager(controller, &facility);
    EXPECT_EQ(first.records(), (Records{set_up_defaults, force_exit_line}));

    // A failing removal is logged as an ERROR and leaves all five registrations in place.
    facility.removal_fails = true;
    const LogCapture second;
    manager.clear_hotkeys();
    EXPECT_EQ(second.records(), (Records{"ERROR - 清除快捷键失败: remove failed"}));
    EXPECT_EQ(facility.registrations().size(), 5u);
}

TEST_F(HotkeyManagerTest, ReloadClearsTwiceAndOnlyTheNewCombinationsFire) {
    HotkeyManager manager(controller, &facility);
    // Changed after construction, so only the reload below can pick it up.
    controller.store->set_hotkey("show_window", "ctrl+alt+s");
    const LogCapture log;
    manager.reload_hotkeys();
    // The reload clears once itself and setup clears again, hence two clearing records.
    EXPECT_EQ(log.records(),
              (Records{cleared, cleared,
                       "INFO - 快捷键已设置: {'show_window': 'ctrl+alt+s', 'hide_window': "
                       "'ctrl+alt+h', 'immediate_lock': 'ctrl+alt+l', 'quit_program': 'ctrl+alt+e'}",
                       force_exit_line}));
    EXPECT_EQ(facility.registrations(),
              (Texts{"ctrl+alt+s", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+e", "ctrl+alt+shift+q"}));
    // The replaced combination no longer matches any handler.
    EXPECT_EQ(press("ctrl+alt+a"), 0);
    EXPECT_EQ(press("ctrl+alt+s"), 1);
    // Showing settings passes through the admin gate first, and the window opens only because the
    // fixture's gate allows it.
    EXPECT_EQ(controller.calls, (Texts{"admin_gate(OpenSettings)", "show_settings_window"}));
}

struct PressCase {
    const char* combination;
    bool gate_allows;
    const char* failing_call;
    Texts calls;
    Records records;
};

// A refusing gate ends the action silently. failing_call makes that fake call throw, and the
// action logs an ERROR. The force-exit case expects safe_exit and its error twice.
TEST(HotkeyManager, EachCombinationLogsOnTheHookThreadAndActsOnTheUiThread) {
    const PressCase cases[] = {
        {"ctrl+alt+a",
         true,
         "",
         {"admin_gate(OpenSettings)", "show_settings_window"},
         {"INFO - 快捷键触发：显示窗口"}},
        {"ctrl+alt+a", false, "", {"admin_gate(OpenSettings)"}, {"INFO - 快捷键触发：显示窗口"}},
        {"ctrl+alt+h", false, "", {"hide_root"}, {"INFO - 快捷键触发：隐藏窗口"}},
        {"ctrl+alt+l", false, "", {"immediate_lock(true)"}, {"INFO - 快捷键触发：立即锁定"}},
        {"ctrl+alt+e", true, "", {"quit_program_from_hotkey"}, {"INFO - 快捷键触发：退出程序"}},
        {"ctrl+alt+shift+q", false, "", {"safe_exit"}, {"INFO - 强制退出程序...", cleared}},
        {"ctrl+alt+a",
         true,
         "admin_gate(OpenSettings)",
         {"admin_gate(OpenSettings)"},
         {"INFO - 快捷键触发：显示窗口", "ERROR - 显示窗口失败: admin_gate(OpenSettings) failed"}},
        {"ctrl+alt+h",
         true,
         "hide_root",
         {"hide_root"},
         {"INFO - 快捷键触发：隐藏窗口", "ERROR - 隐藏窗口失败: hide_root failed"}},
        {"ctrl+alt+l",
         true,
         "immediate_lock(true)",
         {"immediate_lock(true)"},
         {"INFO - 快捷键触发：立即锁定", "ERROR - 立即锁定失败: immediate_lock(true) failed"}},
        {"ctrl+alt+e",
         true,
         "quit_program_from_hotkey",
         {"quit_program_from_hotkey"},
         {"INFO - 快捷键触发：退出程序", "ERROR - 快捷键退出失败: quit_program_from_hotkey failed"}},
        {"ctrl+alt+shift+q",
         true,
         "safe_exit",
         {"safe_exit", "safe_exit"},
         {"INFO - 强制退出程序...", cleared, "ERROR - 强制退出出错: safe_exit failed",
          "ERROR - 强制退出出错: safe_exit failed"}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(std::string(c.combination) + " failing " + c.failing_call);
        FakeController controller;
        FakeHotkeyFacility facility;
        // Set before the manager exists, since the press below reads them.
        controller.gate_allows = c.gate_allows;
        controller.failing_call = c.failing_call;
        HotkeyManager manager(controller, &facility);
        const LogCapture log;
        ASSERT_EQ(facility.press(c.combination), 1);
        // Checked before the flush to prove the press itself called nothing on the controller.
        EXPECT_EQ(controller.calls, Texts{}) << "the hook's thread must only post";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(controller.calls, c.calls);
        EXPECT_EQ(log.records(), c.records);
    }
}

// Force exit clears every registration but keeps the map, so hotkeys() still lists four entries.
TEST_F(HotkeyManagerTest, ForceExitClearsEveryRegistration) {
    HotkeyManager manager(controller, &facility);
    press("ctrl+alt+shift+q");
    EXPECT_EQ(facility.registrations(), Texts{});
    EXPECT_EQ(manager.hotkeys().size(), 4u) << "clearing keeps the map in use";
}

// The force-exit action is posted, then the manager is destroyed before the flush. Destruction
// clears the registrations, and the posted work finds no manager and calls nothing.
TEST_F(HotkeyManagerTest, WorkPostedForAManagerThatIsGoneIsDropped) {
    auto manager = std::make_unique<HotkeyManager>(controller, &facility);
    ASSERT_EQ(facility.press("ctrl+alt+shift+q"), 1);
    manager.reset();
    EXPECT_EQ(facility.registrations(), Texts{});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(controller.calls, Texts{});
}

TEST_F(HotkeyManagerTest, WithoutAFacilityNothingIsRegisteredAndClearingIsSilent) {
    Platform platform;
    // Availability depends only on whether the platform holds a hotkey facility.
    EXPECT_FALSE(hotkey_facility_available(platform));
    platform.hotkey_facility = std::make_unique<FakeHotkeyFacility>();
    EXPECT_TRUE(hotkey_facility_available(platform));

    const LogCapture log;
    // With no facility, only the constructor's single warning is logged; reload and clearing add
    // nothing, the map stays empty and no combination counts as a conflict.
    HotkeyManager manager(controller, nullptr);
    manager.reload_hotkeys();
    manager.clear_hotkeys();
    EXPECT_EQ(log.records(), (Records{"WARNING - 快捷键需要全局键盘钩子，当前不可用，未注册任何快捷键"}));
    EXPECT_TRUE(manager.hotkeys().empty());
    EXPECT_FALSE(manager._check_hotkey_conflict("ctrl+alt+a"));
}

} // namespace
} // namespace korvane::test
