/*
 * Drives the real MainWindow controller over temporary settings, a fake clock, scripted dialogs
 * and a fake hotkey facility. Each test checks lock decisions, unlocks, usage totals, the admin
 * password gate and shutdown through log records and dialog calls. A test writes a settings file,
 * and start then builds the controller, which reads it. The clock is set by hand before each
 * check_and_lock or usage_checkpoint, so the test controls every moment the controller sees.
 * TearDown calls safe_exit only while a root window still exists.
 */
#include "config/config_manager.h"
#include "config/crypto.h"
#include "config/json_text.h"
#include "lock_screen.h"
#include "main_window/main_window.h"
#include "main_window/password_dialog.h"
#include "platform/platform.h"
#include "process_protector.h"
#include "support/fake_dialogs.h"
#include "support/fake_hotkey_facility.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "usage_tracker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::FakeClock;
using test::FakeDialogs;
using test::LogCapture;

// All three folders sit below one base, so each test's files stay apart.
class TempFolders final : public AppFolders {
public:
    explicit TempFolders(QString base) : base_(std::move(base)) {}
    QString log_folder() const override { return base_ + "/logs"; }
    QString settings_folder() const override { return base_ + "/settings"; }
    QString resource_folder() const override { return base_ + "/resources"; }

private:
    QString base_;
};

// Any attempt to run a program fails the test, while still reporting exit code 0 to the caller.
class NeverRunner final : public CommandRunner {
public:
    int run_and_wait(const QString&, const QStringList&) override {
        ADD_FAILURE() << "no test may start a program";
        return 0;
    }
};

// A day with one allowed slot, 08:00-22:00, on every weekday.
Json settings_with_passwords(bool with_admin) {
    Json doc = ConfigManager::default_document();
    // Leaving the admin password out lets a test check that nothing is enforced.
    if (with_admin)
        doc["admin_password"] = crypto::sha256_hex("admin");
    doc["temp_password"] = crypto::sha256_hex("temp");
    doc["emergency_answer"] = crypto::sha256_hex("1990");
    // Every day gets the same 08:00-22:00 slot, so the weekday never changes a decision.
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        doc["weekly_schedule"][day] = Json::parse(R"([{"start": "08:00", "end": "22:00"}])");
    return doc;
}

// All tests use this one day, so usage always lands on a single date key.
QDateTime monday(int h, int m, int s = 0) { return QDateTime(QDate(2024, 3, 4), QTime(h, m, s)); }

class ControllerTest : public ::testing::Test {
protected:
    // A fresh folder for each test object, below the test HOME.
    QString base = test::make_temp_folder(QStringLiteral("controller"));
    // 21:00 lies inside the slot, so a default start is unlocked.
    FakeClock clock{monday(21, 0)};
    FakeDialogs dialogs;
    NeverRunner runner;
    // Non-owning; platform owns the facility once SetUp has moved it in.
    test::FakeHotkeyFacility* hotkeys = nullptr;
    Platform platform;
    std::unique_ptr<MainWindow> controller;

    void SetUp() override {
        auto info = std::make_unique<test::FakeSystemInfo>();
        platform.system_info = std::move(info);
        platform.process_probe = std::make_unique<test::FakeProcessProbe>();
        platform.folders = std::make_unique<TempFolders>(base);
        platform.command_runner = std::make_unique<NeverRunner>();
        auto facility = std::make_unique<test::FakeHotkeyFacility>();
        // The raw pointer is taken before the move, which leaves facility empty.
        hotkeys = facility.get();
        platform.hotkey_facility = std::move(facility);
        // Only the settings folder is made; start writes the file into it.
        QDir().mkpath(base + "/settings");
    }
    void TearDown() override {
        // Skipped once root is gone, as after a test that already quit.
        if (controller && controller->root())
            controller->safe_exit();
        // Deferred deletions run before the controller itself is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.reset();
    }

    void start(const Json& settings) {
        QFile file(base + "/settings/st.pt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(to_settings_text(settings)));
        // Closed before the controller is built, so the whole text is on disk when it is read.
        file.close();
        controller = std::make_unique<MainWindow>(platform, clock, dialogs, base + "/resources",
                                                  StartupFacilities{false, true});
    }

    // root can be null after a shutdown, so it is tested before isVisible.
    bool root_visible() { return controller->root() && controller->root()->isVisible(); }
    // Looks only at window_exists, so a lock that is hidden still counts as locked.
    bool locked() { return controller->lock_screen() && controller->lock_screen()->window_exists(); }
    double minutes_on(const char* date) {
        // Reads the in-memory store, not the file; a date that is absent counts as 0.
        return controller->config_manager().get_usage_stats().value(date, 0.0);
    }
    void type_on_lock(const QString& text) {
        QLineEdit* field = controller->lock_screen()->password_field();
        QTest::keyClicks(field, text);
        // Return submits the password; callers settle afterwards so posted work runs.
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Lets deferred deletions and posted work run, as the UI loop would.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

TEST_F(ControllerTest, WithoutAnAdministratorPasswordNothingIsEnforced) {
    // 23:00 is outside the slot, yet no lock follows without an admin password.
    clock.set(monday(23, 0));
    // Made before start, so the start-up record falls inside the capture.
    LogCapture log;
    start(settings_with_passwords(false));
    EXPECT_TRUE(root_visible()) << "the settings window is shown at every start until a password is set";
    EXPECT_TRUE(log.contains("INFO - 首次运行，显示设置窗口"));
    controller->check_and_lock();
    EXPECT_EQ(controller->lock_screen(), nullptr);
    EXPECT_FALSE(controller->usage_tracker().is_tracking());
}

TEST_F(ControllerTest, LockCheckOutcomes) {
    start(settings_with_passwords(true));
    EXPECT_FALSE(root_visible());
    EXPECT_FALSE(locked()) << "21:00 is allowed";
    EXPECT_TRUE(controller->usage_tracker().is_tracking());

    // The slot ends: locked by the schedule.
    clock.set(monday(22, 0, 5));
    // Captures only what this one check logs.
    LogCapture log;
    controller->check_and_lock();
    ASSERT_TRUE(locked());
    EXPECT_TRUE(log.contains("INFO - 显示锁定屏幕"));
    EXPECT_FALSE(controller->usage_tracker().is_tracking()) << "locked time is not use";
    // Kept to prove that later checks reuse this object rather than build a new one.
    LockScreen* first = controller->lock_screen();

    // A close request hides it; the next check shows the same one again, silently.
    controller->lock_screen()->on_close();
    EXPECT_TRUE(controller->lock_screen()->is_hidden());
    // An empty capture proves that re-showing a hidden lock logs nothing.
    LogCapture quiet;
    controller->check_and_lock();
    EXPECT_EQ(controller->lock_screen(), first);
    EXPECT_FALSE(controller->lock_screen()->is_hidden());
    EXPECT_TRUE(quiet.records().empty()) << ::testing::PrintToString(quiet.records());

    // The lock hotkey on top of the schedule's lock sets the flag; the next check clears it.
    controller->immediate_lock(true);
    EXPECT_TRUE(controller->manual_lock());
    EXPECT_EQ(controller->lock_screen(), first);
    controller->check_and_lock();
    EXPECT_FALSE(controller->manual_lock());

    // Allowed again next morning: the check closes and drops it, and use is counted again.
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    // 08:00 is the slot's start and is already allowed.
    controller->check_and_lock();
    EXPECT_EQ(controller->lock_screen(), nullptr);
    EXPECT_TRUE(controller->usage_tracker().is_tracking());
}

TEST_F(ControllerTest, AManualLockInAllowedTimeIsLeftToTheLockScreensOwnCheck) {
    start(settings_with_passwords(true));
    controller->immediate_lock(true);
    ASSERT_TRUE(locked());
    controller->check_and_lock();
    EXPECT_TRUE(locked()) << "the flag keeps the lock check away";
    LogCapture log;
    // The lock screen's own check sees allowed time, unlocks and logs the pass.
    controller->lock_screen()->check_auto_unlock();
    EXPECT_FALSE(locked());
    EXPECT_TRUE(log.contains("INFO - 时间检查通过，自动解锁"));
    EXPECT_TRUE(controller->usage_tracker().is_tracking());
}

TEST_F(ControllerTest, TemporaryUnlockEndsAtTheFirstCheckAfterItAndRelocksInTheSameCheck) {
    // 22:10 is after the slot, so start shows the lock at once.
    clock.set(monday(22, 10));
    start(settings_with_passwords(true));
    ASSERT_TRUE(locked());
    type_on_lock("temp");
    settle();
    EXPECT_FALSE(locked());
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().title, "临时解锁");
    EXPECT_EQ(dialogs.calls.back().text, "已临时解锁 30 分钟");
    // A temporary unlock lasts 30 minutes: 22:10 + 30 = 22:40.
    EXPECT_EQ(controller->temp_unlock_end_time(), monday(22, 40));

    clock.set(monday(22, 39, 59));
    // One second before the end, the lock stays away.
    controller->check_and_lock();
    EXPECT_FALSE(locked()) << "no lock while the temporary unlock runs";

    // At exactly the end time the unlock is over, and the same check locks again.
    clock.set(monday(22, 40));
    LogCapture log;
    controller->check_and_lock();
    EXPECT_TRUE(log.contains("INFO - 临时解锁时间结束"));
    EXPECT_FALSE(controller->temp_unlock_end_time());
    EXPECT_TRUE(locked());
    // The 30 unlocked minutes, 22:10 to 22:40, are credited to the same day.
    EXPECT_NEAR(minutes_on("2024-03-04"), 30.0, 1e-9);
}

TEST_F(ControllerTest, AdministratorUnlockShowsTheSettingsWindowWithoutSuspendingTheSchedule) {
    clock.set(monday(23, 0));
    start(settings_with_passwords(true));
    ASSERT_TRUE(locked());
    type_on_lock("admin");
    settle();
    EXPECT_FALSE(locked());
    EXPECT_TRUE(root_visible());
    // The schedule is not paused, so the next check at 23:00 locks again.
    controller->check_and_lock();
    EXPECT_TRUE(locked());
    EXPECT_FALSE(root_visible()) << "hidden again together with the new lock";
}

TEST_F(ControllerTest, AdayOfUseCountsTheUnlockedTimeToTheSecond) {
    clock.set(monday(21, 0));
    start(settings_with_passwords(true));
    clock.set(monday(22, 0, 5)); // 60 min 5 s of use, then the slot is over
    controller->check_and_lock();
    ASSERT_TRUE(locked());
    clock.set(monday(22, 10));
    type_on_lock("temp");
    settle();
    clock.set(monday(22, 40)); // 30 min of temporary use
    controller->check_and_lock();
    ASSERT_TRUE(locked());
    clock.set(monday(22, 45)); // locked: not use
    controller->safe_exit();
    settle();
    // 60 min 5 s (21:00 to 22:00:05) plus 30 min (22:10 to 22:40); 22:40-22:45 is locked time and
    // adds nothing.
    EXPECT_NEAR(minutes_on("2024-03-04"), 60.0 + 5.0 / 60.0 + 30.0, 1e-9);
    // The next run reads the same total from the file.
    ConfigManager reread(base + "/settings", *platform.system_info);
    EXPECT_NEAR(reread.get_usage_stats().value("2024-03-04", 0.0), 60.0 + 5.0 / 60.0 + 30.0, 1e-9);
}

TEST_F(ControllerTest, UsageCheckpointsEveryFiveMinutesLoseAtMostFiveMinutes) {
    clock.set(monday(9, 0));
    start(settings_with_passwords(true));
    const QString file = base + "/settings/st.pt";
    std::vector<double> totals;
    for (int minute : {5, 10}) {
        clock.set(monday(9, minute));
        controller->usage_checkpoint();
        // A fresh store reads the file, proving that each checkpoint reached disk.
        ConfigManager reread(base + "/settings", *platform.system_info);
        totals.push_back(reread.get_usage_stats().value("2024-03-04", 0.0));
    }
    EXPECT_NEAR(totals[0], 5.0, 1e-9) << "a kill after 7 minutes keeps these 5";
    EXPECT_NEAR(totals[1], 10.0, 1e-9);
    // safe_exit credits the 2 minutes after the 9:10 checkpoint: 10 + 2 = 12.
    clock.set(monday(9, 12));
    controller->safe_exit();
    settle();
    EXPECT_NEAR(minutes_on("2024-03-04"), 12.0, 1e-9);
}

// Types into the password dialog that the gate is about to open, once the UI loop runs.
void answer_next_dialog(std::function<void(PasswordDialog&)> answer) {
    // A zero timer fires at the next event-loop turn; a visible PasswordDialog must exist by then,
    // or the test fails.
    QTimer::singleShot(0, [answer] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<PasswordDialog*>(widget); dialog && dialog->isVisible()) {
                // Only the first visible PasswordDialog among the top-level widgets is answered.
                answer(*dialog);
                return;
            }
        ADD_FAILURE() << "no password dialog was shown";
    });
}

TEST_F(ControllerTest, AdminGateRows) {
    start(settings_with_passwords(true));
    struct Case {
        const char* name;
        std::function<void(PasswordDialog&)> answer;
        bool action_runs;
        std::vector<std::string> records;
        bool error_box;
    };
    // Types the text and presses Return; the empty row presses Return on an empty field.
    const auto type = [](const char* text) {
        return [text](PasswordDialog& d) {
            QTest::keyClicks(d.field(), text);
            QTest::keyClick(d.field(), Qt::Key_Return);
        };
    };
    const Case cases[] = {
        {"right password", type("admin"), true, {"INFO - 密码验证成功，显示主窗口"}, false},
        {"wrong password", type("nope"), false, {"WARNING - 密码验证失败"}, true},
        {"empty password", type(""), false, {"WARNING - 密码验证失败"}, true},
        {"确定 button", [](PasswordDialog& d) { QTest::keyClicks(d.field(), "admin"); d.ok_button()->click(); }, true,
         {"INFO - 密码验证成功，显示主窗口"}, false},
        {"取消 button", [](PasswordDialog& d) { d.cancel_button()->click(); }, false, {"INFO - 用户取消打开设置"}, false},
        {"Escape", [](PasswordDialog& d) { QTest::keyClick(d.field(), Qt::Key_Escape); }, false,
         {"INFO - 用户取消打开设置"}, false},
        {"title-bar close", [](PasswordDialog& d) { d.close(); }, false, {"INFO - 用户取消打开设置"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so error_box sees only this row's boxes.
        dialogs.calls.clear();
        bool ran = false;
        // Scheduled before admin_gate, which does not return until the dialog is answered.
        answer_next_dialog(c.answer);
        LogCapture log;
        controller->admin_gate(GateUse::OpenSettings, [&] { ran = true; });
        EXPECT_EQ(ran, c.action_runs);
        // Each row expects exactly one record, the gate's whole log.
        EXPECT_EQ(log.records(), c.records);
        EXPECT_EQ(!dialogs.calls.empty(), c.error_box);
        // An error box appears only for a wrong or empty password; the cancel paths show none.
        if (c.error_box) {
            EXPECT_EQ(dialogs.calls[0].title, "密码错误");
            EXPECT_EQ(dialogs.calls[0].text, "管理员密码不正确！");
        }
    }
}

TEST_F(ControllerTest, QuitWithoutAPasswordEndsAtOnceInOrder) {
    start(settings_with_passwords(false));
    // A manual lock is shown even without a password, so the shutdown has a lock screen to close.
    controller->immediate_lock(true);
    ASSERT_TRUE(locked());
    LogCapture log;
    // Queued so that it runs inside run()'s loop, which returns once the program has exited.
    QTimer::singleShot(0, [this] { controller->quit_program_from_button(); });
    controller->run();
    // Exact order: the password decision, then each part stopped, then the end of the loop.
    EXPECT_EQ(log.records(), (std::vector<std::string>{"INFO - 进入主循环...", "INFO - 未设置密码，允许退出",
                                                       "INFO - 开始安全退出...", "INFO - 进程保护已停止",
                                                       "INFO - 已清除所有快捷键", "INFO - 锁定屏幕已关闭",
                                                       "INFO - 程序已退出", "INFO - 主循环结束"}));
    // root is gone after a completed exit.
    EXPECT_EQ(controller->root(), nullptr);
}

TEST_F(ControllerTest, AShutdownDuringAPasswordPromptCancelsTheWaitingGate) {
    start(settings_with_passwords(true));
    bool quit_ran = false;
    QPointer<PasswordDialog> seen;
    answer_next_dialog([&](PasswordDialog& d) {
        // QPointer nulls itself when the dialog is deleted, which the test checks below.
        seen = &d;
        controller->safe_exit(); // the force-exit hotkey while the prompt waits
    });
    LogCapture log;
    // safe_exit runs from inside the gate's wait, and the gate then logs a cancel without running
    // the action.
    controller->admin_gate(GateUse::Quit, [&] { quit_ran = true; });
    EXPECT_FALSE(quit_ran);
    EXPECT_TRUE(seen.isNull()) << "the dialog went with the main window";
    EXPECT_TRUE(log.contains("INFO - 用户取消退出"));
    EXPECT_EQ(controller->root(), nullptr);
    controller->safe_exit(); // a second run meets stopped parts and does no harm
}

} // namespace
} // namespace korvane
