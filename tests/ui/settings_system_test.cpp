/*
 * Tests SystemTab with fakes for the platform autostart registry and hotkey facility. A
 * parameterized table checks the number entries: a rejected value shows one box and stores
 * nothing, not even a changed hotkey. Other tests cover hotkey text that is trimmed, lower-cased
 * and registered again through a HotkeyManager, and fallback hotkeys per action for documents
 * lacking some. A last test covers the autostart box acting on click through an AutoStarter.
 * use_plain_settings swaps in a store read from a written file, so such documents can be loaded.
 */
#include "main_window/tabs/system_tab.h"

#include "auto_starter.h"
#include "hotkey_manager.h"
#include "platform/autostart_registry.h"
#include "platform/hotkey_facility.h"
#include "settings_test_support.h"
#include "support/fake_controller.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

// Records the last written program path. With fails set, both calls throw instead.
class FakeAutostartRegistry final : public AutostartRegistry {
public:
    bool fails = false;
    std::optional<QString> entry;
    QString write_entry(const QString& program_path) override {
        if (fails)
            throw std::runtime_error("access denied");
        entry = program_path;
        // Returns the path wrapped in double quotes.
        return QLatin1Char('"') + program_path + QLatin1Char('"');
    }
    bool remove_entry() override {
        if (fails)
            throw std::runtime_error("access denied");
        // Reports whether an entry existed, so a second removal returns false.
        const bool had = entry.has_value();
        entry.reset();
        return had;
    }
};

// Records every registered combination in order; the callbacks are dropped.
class FakeHotkeyFacility final : public HotkeyFacility {
public:
    std::vector<std::string> registered;
    int force_exit_registrations = 0; // one per complete setup
    void register_hotkey(const std::string& combination, std::function<void()>) override {
        registered.push_back(combination);
        // Adds one only when the combination equals force_exit_hotkey.
        force_exit_registrations += combination == force_exit_hotkey;
    }
    // Clears the list but not force_exit_registrations, which keeps counting across setups.
    void remove_all() override { registered.clear(); }
    std::vector<std::string> registrations() const override { return registered; }
};

// Replaces the controller's store by one read from a plain settings file.
void use_plain_settings(FakeController& controller, const Json& document) {
    const QString folder = make_temp_folder(QStringLiteral("plain"));
    QFile file(QDir(folder).absoluteFilePath(QStringLiteral("st.pt")));
    // In a void helper, ASSERT only returns from the helper; the calling test is still marked
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(document.dump()));
    file.close();
    // The checker is built from the store, so it is dropped before the store is replaced and then
    // rebuilt on the new one.
    controller.checker.reset();
    controller.store = std::make_unique<ConfigManager>(folder, controller.system_info);
    controller.checker = std::make_unique<TimeChecker>(*controller.store, controller.fake_clock);
}

struct NumberCase {
    const char* name;
    const char* temp_unlock;
    const char* warning;
    // The one box expected. Anything but saved means nothing may be stored.
    const char* box;
    // Expected stored values. 30 and 5 are the defaults the tab shows before editing.
    int stored_temp_unlock;
    int stored_warning;
};

const char* const saved = "information: 成功 / 系统设置已保存！";
const char* const no_number = "error: 错误 / 请输入有效的数字";

// TempCheckedFirst rejects a temp value of 0 even though the warning text is also bad, so the temp
// value is checked first. Accepted texts include " 45 ", "+7", full-width digits padded by
// ideographic spaces (45) and "1_0" (10). "30.5", "", "-" and a value beyond int are rejected as
// non-numbers.
const NumberCase number_cases[] = {
    {"Zero", "0", "5", "warning: 错误 / 临时解锁时间至少为1分钟", 30, 5},
    {"Negative", "-5", "5", "warning: 错误 / 临时解锁时间至少为1分钟", 30, 5},
    {"TempCheckedFirst", "0", "abc", "warning: 错误 / 临时解锁时间至少为1分钟", 30, 5},
    {"WarningZero", "20", "0", "warning: 错误 / 提醒时间至少为1分钟", 30, 5},
    {"WarningNoNumber", "20", "abc", no_number, 30, 5},
    {"Fraction", "30.5", "5", no_number, 30, 5},
    {"Empty", "", "5", no_number, 30, 5},
    {"SignAlone", "-", "5", no_number, 30, 5},
    {"BeyondInt", "99999999999", "5", no_number, 30, 5},
    {"BlanksAndSign", " 45 ", "+7", saved, 45, 7},
    {"FullWidthDigitsAndIdeographicSpace", "\u3000４５\u3000", "7", saved, 45, 7},
    {"UnderscoreBetweenDigits", "1_0", "7", saved, 10, 7},
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemNumbers : public ::testing::TestWithParam<NumberCase> {};

// No hotkey manager here: the save stores everything all the same.
TEST_P(SystemNumbers, AreCheckedBeforeAnythingIsStored) {
    const NumberCase& c = GetParam();
    FakeController controller;
    QTabWidget tabs;
    SystemTab tab(&tabs, controller);
    ASSERT_EQ(tab.temp_unlock_entry()->text(), QStringLiteral("30"));
    ASSERT_EQ(tab.warning_entry()->text(), QStringLiteral("5"));

    retype(tab.temp_unlock_entry(), QString::fromUtf8(c.temp_unlock));
    retype(tab.warning_entry(), QString::fromUtf8(c.warning));
    // A hotkey change rides along, so each rejected case also shows that no hotkey is stored.
    retype(tab.hotkey_entry(0), QStringLiteral("ctrl+alt+b"));
    QTest::mouseClick(tab.save_button(), Qt::LeftButton);

    EXPECT_THAT(boxes(controller.fake_dialogs), ElementsAre(c.box));
    EXPECT_EQ(controller.store->get_temp_unlock_duration(), c.stored_temp_unlock);
    EXPECT_EQ(controller.store->get_warning_before_lock(), c.stored_warning);
    // ctrl+alt+a is the stored default, which stays unless the save succeeds.
    EXPECT_EQ(controller.store->get_hotkeys()["show_window"],
              std::string(c.box) == saved ? "ctrl+alt+b" : "ctrl+alt+a");
    EXPECT_EQ(tab.temp_unlock_entry()->text(), QString::fromUtf8(c.temp_unlock)); // shown as typed
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemNumbers, ::testing::ValuesIn(number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemTab, HotkeysAreTrimmedLowerCasedAndRegisteredAgain) {
    FakeController controller;
    FakeHotkeyFacility facility;
    // The manager is built on the fake facility and attached to the controller, so the save goes
    // through it.
    HotkeyManager manager(controller, &facility);
    controller.hotkeys = &manager;
    // Zeroed once the manager exists, so only the save's registrations are counted.
    facility.force_exit_registrations = 0;
    QTabWidget tabs;
    SystemTab tab(&tabs, controller);

    retype(tab.hotkey_entry(0), QStringLiteral(" CTRL+ALT+B "));
    retype(tab.hotkey_entry(1), QString()); // emptied: keeps the stored one
    retype(tab.hotkey_entry(2), QStringLiteral("Ctrl+Alt+K"));
    const LogCapture log;
    QTest::mouseClick(tab.save_button(), Qt::LeftButton);

    // The emptied entry keeps the stored hide_window. The other two entries are trimmed and
    // lower-cased.
    EXPECT_EQ(controller.store->get_hotkeys(), (Json{{"show_window", "ctrl+alt+b"},
                                                     {"hide_window", "ctrl+alt+h"},
                                                     {"immediate_lock", "ctrl+alt+k"},
                                                     {"quit_program", "ctrl+alt+e"}}));
    EXPECT_TRUE(log.contains("INFO - 快捷键 show_window 已设置为 ctrl+alt+b"));
    // Exactly one complete setup during the save.
    EXPECT_EQ(facility.force_exit_registrations, 1);
    // Exactly five registrations: the four actions in order, then the force-exit combination. So
    // nothing registered before the save remains.
    EXPECT_THAT(facility.registered,
                ElementsAre("ctrl+alt+b", "ctrl+alt+h", "ctrl+alt+k", "ctrl+alt+e", "ctrl+alt+shift+q"));
    EXPECT_THAT(boxes(controller.fake_dialogs), ElementsAre(saved));
    // The entries keep the raw text; only the stored values are normalised.
    EXPECT_EQ(tab.hotkey_entry(0)->text(), QStringLiteral(" CTRL+ALT+B "));
    EXPECT_EQ(tab.hotkey_entry(1)->text(), QString());
}

TEST(SystemTab, HotkeyEntriesFallBackToTheDefaultsPerAction) {
    // Holds every key except hotkeys, so the loaded store has no hotkey map at all.
    Json required = {{"admin_password", nullptr},
                     {"temp_password", nullptr},
                     {"weekly_schedule", ConfigManager::default_document()["weekly_schedule"]},
                     {"emergency_question", "?"},
                     {"emergency_answer", nullptr}};
    Json partial = required;
    partial["hotkeys"] = Json{{"show_window", "ctrl+shift+s"}};
    // The default document shows ctrl+alt+e for quit. A document without hotkeys, or with a map
    // lacking quit_program, shows ctrl+alt+q instead. A stored show_window is still used.
    const struct {
        const char* name;
        std::optional<Json> document; // nothing: the default document of a new installation
        QStringList shown;
    } cases[] = {
        {"default document", std::nullopt, {"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+e"}},
        {"no hotkeys", required, {"ctrl+alt+a", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+q"}},
        {"no quit_program", partial, {"ctrl+shift+s", "ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+q"}},
    };
    for (const auto& c : cases) {
        FakeController controller;
        if (c.document)
            use_plain_settings(controller, *c.document);
        QTabWidget tabs;
        SystemTab tab(&tabs, controller);
        QStringList shown;
        for (std::size_t row = 0; row < 4; ++row)
            shown << tab.hotkey_entry(row)->text();
        EXPECT_EQ(shown, c.shown) << c.name;
    }

    // Saving then stores the map with all four actions.
    FakeController controller;
    use_plain_settings(controller, required);
    QTabWidget tabs;
    SystemTab tab(&tabs, controller);
    // Saving the fallback-filled entries writes all four actions, with quit_program as ctrl+alt+q.
    tab.save_system_settings();
    EXPECT_EQ(controller.store->get_hotkeys(), (Json{{"show_window", "ctrl+alt+a"},
                                                     {"hide_window", "ctrl+alt+h"},
                                                     {"immediate_lock", "ctrl+alt+l"},
                                                     {"quit_program", "ctrl+alt+q"}}));
}

TEST(SystemTab, AutostartBoxActsAtOnce) {
    // Works: the fake registry succeeds. Missing: the AutoStarter gets no registry. Fails: every
    // registry call throws.
    enum class Registry { Works, Missing, Fails };
    // Ticking without a registry leaves the box unticked and shows an error. Unticking when
    // nothing is registered still succeeds, although remove_entry returns false. A throwing untick
    // puts the tick back and leaves the stored flag true.
    const struct {
        const char* name;
        bool stored;
        Registry registry;
        bool checked_after;
        bool stored_after;
        const char* box;
    } cases[] = {
        {"tick", false, Registry::Works, true, true, "information: 成功 / 开机自启动已启用"},
        {"tick without a registry", false, Registry::Missing, false, false,
         "error: 错误 / 设置开机自启动失败"},
        {"untick with nothing registered", true, Registry::Works, false, false,
         "information: 成功 / 开机自启动已禁用"},
        {"untick fails", true, Registry::Fails, true, true, "error: 错误 / 设置开机自启动失败"},
    };
    for (const auto& c : cases) {
        FakeController controller;
        FakeAutostartRegistry registry;
        registry.fails = c.registry == Registry::Fails;
        AutoStarter starter(c.registry == Registry::Missing ? nullptr : &registry,
                            QStringLiteral("/opt/korvane"));
        controller.starter = &starter;
        if (c.stored)
            controller.store->set_autostart_enabled(true);
        QTabWidget tabs;
        SystemTab tab(&tabs, controller);
        tabs.show();
        // The box starts from the stored flag.
        ASSERT_EQ(tab.autostart_check()->isChecked(), c.stored) << c.name;

        QTest::mouseClick(tab.autostart_check(), Qt::LeftButton);

        EXPECT_EQ(tab.autostart_check()->isChecked(), c.checked_after) << c.name;
        EXPECT_EQ(controller.store->get_autostart_enabled(), c.stored_after) << c.name;
        EXPECT_THAT(boxes(controller.fake_dialogs), ElementsAre(c.box)) << c.name;
        // Only a successful tick leaves an entry in the fake registry.
        EXPECT_EQ(registry.entry.has_value(), c.name == std::string("tick")) << c.name;
    }
}

} // namespace
} // namespace korvane::test
