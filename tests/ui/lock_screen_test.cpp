/*
 * Checks LockScreen: its full-screen window, clock and countdown, password and emergency
 * unlocking, close handling, keyboard capture and shutdown. A suite-wide FakeController holds the
 * stored credentials, because sealing them is costly. SetUp clears what it recorded and sets the
 * fake clock to Monday 23:00:30, outside the default weekday hours. Tests drive the lock with
 * QTest key and mouse events or call its slots directly, then check widgets, timers, log records,
 * controller calls and the fake message boxes. The RecordingRunner stands in for starting
 * programs. Windows and dialogs go by deferred deletion, so tests flush DeferredDelete events and
 * watch QPointers turn null.
 */
#include "emergency_dialog.h"
#include "lock_covers.h"
#include "lock_screen.h"
#include "platform/platform.h"
#include "support/fake_controller.h"
#include "support/log_capture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace korvane::test {
namespace {

using Records = std::vector<std::string>;

// Records each program it is asked to start; never starts one.
class RecordingRunner final : public CommandRunner {
public:
    // One request to start a program, kept for the test to compare with shutdown_command().
    struct Run {
        QString program;
        QStringList arguments;
    };
    std::vector<Run> runs;
    // When set, each call first records its run and then throws runtime_error with this text, so a
    // failing start is still counted.
    std::optional<std::string> failure;

    int run_and_wait(const QString& program, const QStringList& arguments) override {
        runs.push_back({program, arguments});
        if (failure)
            throw std::runtime_error(*failure);
        // Reports an exit status of 0 when no failure is set.
        return 0;
    }
};

// Builds a local date-time; milliseconds default to 0.
QDateTime at(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// 2024-03-04 is a Monday. The default schedule allows 08:00-22:00 on weekdays.
QDateTime monday(int hour, int minute, int second, int ms = 0) {
    return at(2024, 3, 4, hour, minute, second, ms);
}

void process_deferred_deletes() {
    // Delivers only DeferredDelete events, for every receiver; other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class LockScreenTest : public testing::Test {
protected:
    // The credential texts stored once for the suite; tests type them back in to unlock.
    static constexpr const char* temp_password = "tmp-123";
    static constexpr const char* admin_password = "adm-456";
    static constexpr const char* answer = "旺财";
    static constexpr const char* question = "我的第一只狗叫什么？";

    // Sealing a credential costs a key derivation: one store with credentials for the suite.
    static void SetUpTestSuite() {
        // Owned through this raw pointer and deleted in TearDownTestSuite; every test in the suite
        // shares it.
        shared = new FakeController;
        shared->store->set_temp_password(temp_password);
        shared->store->set_admin_password(admin_password);
        shared->store->set_emergency_question(question);
        shared->store->set_emergency_answer(answer);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    // The controller outlives each test, so its recorded calls, message boxes and queued answers
    // are emptied here and the clock is set back to 23:00:30.
    void SetUp() override {
        controller().calls.clear();
        controller().fake_dialogs.calls.clear();
        controller().fake_dialogs.question_answers.clear();
        controller().fake_clock.set(monday(23, 0, 30));
    }
    void TearDown() override {
        // The lock goes first, and the flush then deletes its window within this test.
        lock.reset();
        process_deferred_deletes();
    }

    FakeController& controller() { return *shared; }
    // The assignment builds the new lock before destroying the previous one, so two locks live
    // together for a moment.
    LockScreen& open_lock() {
        lock = std::make_unique<LockScreen>(controller(), runner);
        return *lock;
    }

    static inline FakeController* shared = nullptr;
    RecordingRunner runner;
    std::unique_ptr<LockScreen> lock;
};

TEST_F(LockScreenTest, OpensAFullScreenTopMostWindowOwnedByTheMainWindow) {
    LogCapture log;
    LockScreen& screen = open_lock();

    QWidget* window = screen.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->parentWidget(), controller().root());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orlisk控制 - 已锁定"));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(QStringLiteral("#1a1a2e")));
    EXPECT_FALSE(screen.is_hidden());
    // Only the creation record is logged when opening, with settings mode off.
    EXPECT_EQ(log.records(), Records{"INFO - 锁定屏幕已创建 (设置模式: False)"});

    // The password field takes the keyboard and shows only stars.
    EXPECT_EQ(window->focusWidget(), screen.password_field());
    // Four typed characters show as four stars: the field echoes as a password.
    QTest::keyClicks(screen.password_field(), QStringLiteral("abcd"));
    EXPECT_EQ(screen.password_field()->displayText(), QStringLiteral("****"));

    // Both timers run: the clock each second, the auto-unlock check 5 seconds after opening.
    EXPECT_TRUE(screen.clock_timer()->isActive());
    // The clock refreshes every 1000 ms; the auto-unlock check first runs 5000 ms after opening.
    EXPECT_EQ(screen.clock_timer()->interval(), 1000);
    EXPECT_TRUE(screen.auto_unlock_timer()->isActive());
    EXPECT_EQ(screen.auto_unlock_timer()->interval(), 5000);
}

TEST_F(LockScreenTest, ShowsItsElementsTopToBottomInTheirFonts) {
    LockScreen& screen = open_lock();
    // Activating the layout fixes child positions before they are sorted by position.
    screen.window()->layout()->activate();

    struct Element {
        QString text;
        QString family;
        int points;
        bool bold;
    };
    const Element expected[] = {
        {QStringLiteral("⏰ Orlisk控制"), QStringLiteral("Arial"), 32, true},
        {QStringLiteral("当前不在允许使用的时间范围内"), QStringLiteral("Arial"), 18, false},
        {QStringLiteral("23:00:30"), QStringLiteral("Consolas"), 48, false},
        {QStringLiteral("下次可用时间: 08:00 (还需等待 8小时59分钟)"), QStringLiteral("Arial"), 12, false},
        {QStringLiteral("输入临时密码解锁:"), QStringLiteral("Arial"), 14, false},
        {QString(), QStringLiteral("Arial"), 14, false}, // the password field
        {QStringLiteral("临时解锁"), QStringLiteral("Arial"), 16, true},
        {QStringLiteral("紧急解锁"), QStringLiteral("Arial"), 12, false},
        {QStringLiteral("关机"), QStringLiteral("Arial"), 12, false},
    };

    // Every visible element of the window, in reading order.
    std::vector<QWidget*> elements;
    // Only labels, line edits and buttons count, so containers and other widgets don't change the
    // count of nine.
    for (QWidget* child : screen.window()->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) ||
            qobject_cast<QPushButton*>(child))
            elements.push_back(child);
    auto top_left = [&](QWidget* w) { return w->mapTo(screen.window(), QPoint(0, 0)); };
    // Sorted by top edge, then left edge, which is reading order; the emergency button comes
    // before the shutdown button on their shared row.
    std::sort(elements.begin(), elements.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = top_left(a), pb = top_left(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    ASSERT_EQ(elements.size(), std::size(expected));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        QWidget* element = elements[i];
        // The password field is neither label nor button, so only its font is compared.
        if (auto* label = qobject_cast<QLabel*>(element)) {
            EXPECT_EQ(label->text(), expected[i].text);
        } else if (auto* button = qobject_cast<QPushButton*>(element)) {
            EXPECT_EQ(button->text(), expected[i].text);
        }
        EXPECT_EQ(element->font().family(), expected[i].family);
        EXPECT_EQ(element->font().pointSize(), expected[i].points);
        EXPECT_EQ(element->font().bold(), expected[i].bold);
    }
    // The two small buttons share a row, the emergency one on the left.
    EXPECT_EQ(top_left(screen.emergency_button()).y(), top_left(screen.shutdown_button()).y());
    // A 10-pixel gap: the shutdown button's left edge equals the emergency button's left edge plus
    // its width plus 10.
    EXPECT_EQ(top_left(screen.shutdown_button()).x() - top_left(screen.emergency_button()).x(),
              screen.emergency_button()->width() + 10);
}

TEST_F(LockScreenTest, ClockAndCountdownDropSeconds) {
    struct Case {
        const char* name;
        QDateTime now;
        QString clock;
        QString countdown;
    };
    // Seconds are dropped, not rounded. At 23:00:30 the next 08:00 is 8 h 59 min 30 s away and
    // shows as 8 and 59. At 07:05:09 it is 54 min 51 s and shows as 0 and 54. At 07:59:59.999 it
    // shows 0 and 0. At noon, inside the slot, the countdown is replaced.
    const Case cases[] = {
        {"tomorrow's first slot", monday(23, 0, 30), QStringLiteral("23:00:30"),
         QStringLiteral("下次可用时间: 08:00 (还需等待 8小时59分钟)")},
        {"leading zeros", monday(7, 5, 9), QStringLiteral("07:05:09"),
         QStringLiteral("下次可用时间: 08:00 (还需等待 0小时54分钟)")},
        {"under a minute left", monday(7, 59, 0, 1), QStringLiteral("07:59:00"),
         QStringLiteral("下次可用时间: 08:00 (还需等待 0小时0分钟)")},
        {"a second to go", monday(7, 59, 59, 999), QStringLiteral("07:59:59"),
         QStringLiteral("下次可用时间: 08:00 (还需等待 0小时0分钟)")},
        {"allowed time (lock by hand)", monday(12, 0, 0), QStringLiteral("12:00:00"),
         QStringLiteral("当前在允许使用的时间范围内")},
    };
    LockScreen& screen = open_lock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().fake_clock.set(c.now);
        // Called directly; each refresh rearms the single-shot clock timer rather than adding
        // another.
        screen.update_time_display();
        EXPECT_EQ(screen.time_label()->text(), c.clock);
        EXPECT_EQ(screen.next_unlock_label()->text(), c.countdown);
        // Each refresh schedules the next one: still exactly one cycle.
        EXPECT_TRUE(screen.clock_timer()->isActive());
        EXPECT_TRUE(screen.clock_timer()->isSingleShot());
    }
}

TEST_F(LockScreenTest, ADayWithoutSlotsShowsTheAllowedTextAndStaysLocked) {
    // A separate controller, so the emptied Sunday never reaches the shared store.
    FakeController bare;
    Json schedule = ConfigManager::default_document()["weekly_schedule"];
    schedule["Sunday"] = Json::array();
    bare.store->set_weekly_schedule(schedule);
    // 2024-03-10 falls on the Sunday whose slots were emptied.
    bare.fake_clock.set(at(2024, 3, 10, 15, 0, 0)); // a Sunday

    LockScreen screen(bare, runner);
    // With no slots left that day the label shows the allowed text, yet the check below still
    // keeps the lock open.
    EXPECT_EQ(screen.next_unlock_label()->text(), QStringLiteral("当前在允许使用的时间范围内"));
    screen.check_auto_unlock();
    EXPECT_TRUE(screen.window_exists());
}

TEST_F(LockScreenTest, AutoUnlockClosesOnceTheScheduleAllowsUse) {
    LockScreen& screen = open_lock();

    // Still forbidden: the next check is 5 seconds away.
    controller().fake_clock.set(monday(7, 59, 59, 999));
    {
        LogCapture log;
        screen.check_auto_unlock();
        EXPECT_TRUE(screen.window_exists());
        EXPECT_TRUE(screen.auto_unlock_timer()->isActive());
        EXPECT_EQ(screen.auto_unlock_timer()->interval(), 5000);
        EXPECT_EQ(log.records(), Records{});
    }

    // The slot has begun.
    controller().fake_clock.set(monday(8, 0, 0));
    LogCapture log;
    // The window is deleted only once deferred deletes run, which this pointer lets the test
    // observe.
    QPointer<QWidget> window = screen.window();
    screen.check_auto_unlock();
    EXPECT_FALSE(screen.window_exists());
    // The pass record comes before the closing record.
    EXPECT_EQ(log.records(), (Records{"INFO - 时间检查通过，自动解锁", "INFO - 锁定屏幕已关闭"}));
    EXPECT_EQ(controller().calls, std::vector<std::string>{"lock_screen_closed"});
    process_deferred_deletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(LockScreenTest, EmptyReturnDoesNothing) {
    LockScreen& screen = open_lock();
    LogCapture log;
    // Neither Return nor the button acts on an empty field: no box, no call, no record.
    QTest::keyClick(screen.password_field(), Qt::Key_Return);
    QTest::mouseClick(screen.unlock_button(), Qt::LeftButton);
    EXPECT_TRUE(screen.window_exists());
    EXPECT_TRUE(controller().fake_dialogs.calls.empty());
    EXPECT_TRUE(controller().calls.empty());
    EXPECT_EQ(log.records(), Records{});
}

TEST_F(LockScreenTest, AWrongPasswordEmptiesTheFieldAndWarnsEachTime) {
    LockScreen& screen = open_lock();
    LogCapture log;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // One character short of the temporary password.
        QTest::keyClicks(screen.password_field(), QStringLiteral("tmp-12"));
        QTest::keyClick(screen.password_field(), Qt::Key_Return);
        // The field is emptied after each wrong try, so the next attempt starts from nothing.
        EXPECT_EQ(screen.password_field()->text(), QString());
        ASSERT_EQ(controller().fake_dialogs.calls.size(), static_cast<std::size_t>(attempt));
        const auto& box = controller().fake_dialogs.calls.back();
        EXPECT_EQ(box.kind, QStringLiteral("warning"));
        EXPECT_EQ(box.title, QStringLiteral("密码错误"));
        EXPECT_EQ(box.text, QStringLiteral("密码不正确，请重试。"));
    }
    EXPECT_EQ(log.records(), (Records{"WARNING - 密码验证失败", "WARNING - 密码验证失败"}));
    EXPECT_TRUE(screen.window_exists());
    EXPECT_TRUE(controller().calls.empty());
}

TEST_F(LockScreenTest, EachPasswordTakesItsOwnWayOut) {
    struct Case {
        const char* typed;
        bool by_button;
        std::vector<std::string> calls;
        Records records;
    };
    // The temporary password by Return ends in temp_unlock; the admin password by button restores
    // the main window. The controller hears of the closing first in both.
    const Case cases[] = {
        {temp_password,
         false,
         {"lock_screen_closed", "temp_unlock"},
         {"INFO - 锁定屏幕已关闭", "INFO - 临时密码解锁成功"}},
        {admin_password,
         true,
         {"lock_screen_closed", "restore_root"},
         {"INFO - 锁定屏幕已关闭", "INFO - 管理员密码解锁成功"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        controller().calls.clear();
        LockScreen& screen = open_lock();
        QLineEdit* field = screen.password_field();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        // Captured after typing, so only the unlock's own records are compared.
        LogCapture log;
        if (c.by_button)
            QTest::mouseClick(screen.unlock_button(), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), QString()); // emptied before the window goes
        EXPECT_FALSE(screen.window_exists());
        EXPECT_EQ(controller().calls, c.calls);
        EXPECT_EQ(log.records(), c.records);
        EXPECT_TRUE(controller().fake_dialogs.calls.empty());
        // Destroyed and flushed before the next case opens its own lock.
        lock.reset();
        process_deferred_deletes();
    }
}

// When both passwords are the same text, the temporary one is checked first and wins.
TEST_F(LockScreenTest, OneTextForBothPasswordsGivesATemporaryUnlock) {
    FakeController same;
    same.store->set_temp_password("same");
    same.store->set_admin_password("same");
    same.fake_clock.set(monday(23, 0, 30));
    LockScreen screen(same, runner);
    QTest::keyClicks(screen.password_field(), QStringLiteral("same"));
    QTest::keyClick(screen.password_field(), Qt::Key_Return);
    EXPECT_EQ(same.calls, (std::vector<std::string>{"lock_screen_closed", "temp_unlock"}));

    // No answer stored: every answer is refused.
    LockScreen second(same, runner);
    second.show_emergency_unlock();
    EmergencyDialog* dialog = second.emergency_dialogs().at(0);
    dialog->answer_field()->setText(QStringLiteral("1990"));
    second.check_answer(*dialog);
    EXPECT_TRUE(second.window_exists());
    EXPECT_EQ(same.fake_dialogs.calls.back().text, QStringLiteral("答案不正确！"));
}

TEST_F(LockScreenTest, EveryEmergencyPressOpensANewDialogThatOnlyHidesOnClose) {
    LockScreen& screen = open_lock();
    QTest::mouseClick(screen.emergency_button(), Qt::LeftButton);
    QTest::mouseClick(screen.emergency_button(), Qt::LeftButton);
    std::vector<EmergencyDialog*> dialogs = screen.emergency_dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_NE(dialogs[0], dialogs[1]);
    for (EmergencyDialog* dialog : dialogs) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("紧急解锁"));
        EXPECT_EQ(dialog->size(), QSize(400, 300));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dialog->parentWidget(), screen.window());
        EXPECT_EQ(dialog->question_label()->text(),
                  QStringLiteral("安全问题: ") + QString::fromUtf8(question));
    }

    // The title bar's close and Escape only hide it; the next press makes a fresh one.
    QTest::keyClick(dialogs[0]->answer_field(), Qt::Key_Escape);
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_FALSE(dialogs[0]->close());
    EXPECT_FALSE(dialogs[0]->isVisible());
    QTest::mouseClick(screen.emergency_button(), Qt::LeftButton);
    EXPECT_EQ(screen.emergency_dialogs().size(), 3u);
    EXPECT_TRUE(screen.emergency_dialogs().back()->isVisible());
    EXPECT_TRUE(controller().fake_dialogs.calls.empty());
}

TEST_F(LockScreenTest, ARefusedAnswerKeepsTheDialogAndItsText) {
    LockScreen& screen = open_lock();
    screen.show_emergency_unlock();
    EmergencyDialog* dialog = screen.emergency_dialogs().at(0);
    LogCapture log;
    // insert() places the text directly, bypassing per-key typing.
    dialog->answer_field()->insert(QStringLiteral("小白")); // QTest types ASCII only
    QTest::keyClick(dialog->answer_field(), Qt::Key_Return);
    QTest::mouseClick(dialog->unlock_button(), Qt::LeftButton);

    // The answer is checked once on Return and once on the button click.
    ASSERT_EQ(controller().fake_dialogs.calls.size(), 2u); // once per Return, once per click
    for (const auto& box : controller().fake_dialogs.calls) {
        EXPECT_EQ(box.kind, QStringLiteral("warning"));
        EXPECT_EQ(box.title, QStringLiteral("错误"));
        EXPECT_EQ(box.text, QStringLiteral("答案不正确！"));
    }
    EXPECT_EQ(log.records(), (Records{"WARNING - 紧急解锁答案验证失败", "WARNING - 紧急解锁答案验证失败"}));
    EXPECT_TRUE(dialog->isVisible());
    // A refused answer leaves the dialog open with the typed text kept.
    EXPECT_EQ(dialog->answer_field()->text(), QStringLiteral("小白"));
    EXPECT_TRUE(screen.window_exists());
    EXPECT_TRUE(controller().calls.empty());
}

TEST_F(LockScreenTest, TheRightAnswerClosesTheLockAndShowsTheMainWindow) {
    LockScreen& screen = open_lock();
    screen.show_emergency_unlock();
    QPointer<EmergencyDialog> dialog = screen.emergency_dialogs().at(0);
    LogCapture log;
    dialog->answer_field()->insert(QString::fromUtf8(answer));
    QTest::keyClick(dialog->answer_field(), Qt::Key_Return);

    // Closing the lock on the right answer also tells the controller to restore the main window.
    EXPECT_FALSE(screen.window_exists());
    EXPECT_EQ(controller().calls, (std::vector<std::string>{"lock_screen_closed", "restore_root"}));
    EXPECT_EQ(log.records(), (Records{"INFO - 锁定屏幕已关闭", "INFO - 紧急解锁成功"}));
    process_deferred_deletes();
    // The dialog is deleted along with the lock window once deferred deletes run.
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(LockScreenTest, EscapeDoesNothingAndACloseRequestOnlyHides) {
    LockScreen& screen = open_lock();
    QTest::keyClicks(screen.password_field(), QStringLiteral("ab"));
    QTest::keyClick(screen.password_field(), Qt::Key_Escape);
    // Escape is ignored by both the field and the window; the typed text stays.
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    EXPECT_TRUE(screen.window()->isVisible());
    EXPECT_EQ(screen.password_field()->text(), QStringLiteral("ab"));

    LogCapture log;
    // The close request is refused and the window is hidden instead; nothing is logged and the
    // controller is not told.
    EXPECT_FALSE(screen.window()->close()); // title bar, Alt+F4
    EXPECT_TRUE(screen.window_exists());
    EXPECT_TRUE(screen.is_hidden());
    EXPECT_EQ(log.records(), Records{});
    EXPECT_TRUE(controller().calls.empty());

    // Showing again restores the full-screen state.
    screen.show_again();
    EXPECT_FALSE(screen.is_hidden());
    EXPECT_TRUE(screen.window()->isFullScreen());
}

TEST_F(LockScreenTest, TakesTheKeyboardBackFromAnyWindowButADialog) {
    // Settles activation requests and the lock's reaction to them; no waiting on a clock.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    LockScreen& screen = open_lock();
    settle();
    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    // The lock takes activation back from a plain widget and puts focus on the password field.
    EXPECT_EQ(QApplication::activeWindow(), screen.window());
    EXPECT_EQ(QApplication::focusWidget(), screen.password_field());

    QDialog box;
    box.show();
    box.activateWindow();
    settle();
    // A dialog keeps activation; the lock does not reclaim it.
    EXPECT_EQ(QApplication::activeWindow(), &box);

    // A hidden lock (close request) leaves the keyboard alone.
    box.hide();
    // A hidden lock stops reclaiming the keyboard.
    screen.on_close();
    other.activateWindow();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST_F(LockScreenTest, ShutdownAsksThenRunsTheSystemProgram) {
    struct Case {
        const char* name;
        bool yes;
        std::optional<std::string> failure;
        std::size_t runs;
        Records records;
        std::vector<QString> boxes;
    };
    const Case cases[] = {
        {"no", false, std::nullopt, 0, {}, {QStringLiteral("question")}},
        {"yes", true, std::nullopt, 1, {"INFO - 用户确认关机"}, {QStringLiteral("question")}},
        {"cannot start",
         true,
         "No such file or directory",
         1,
         {"INFO - 用户确认关机", "ERROR - 关机失败: No such file or directory"},
         {QStringLiteral("question"), QStringLiteral("error")}},
    };
    // One lock serves all cases; none of them closes it.
    LockScreen& screen = open_lock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.runs.clear();
        runner.failure = c.failure;
        controller().fake_dialogs.calls.clear();
        // The next question box is answered with this value.
        controller().fake_dialogs.question_answers = {c.yes};
        LogCapture log;
        QTest::mouseClick(screen.shutdown_button(), Qt::LeftButton);

        ASSERT_EQ(runner.runs.size(), c.runs);
        for (const auto& run : runner.runs) {
            // Every run uses exactly the program and arguments from shutdown_command().
            EXPECT_EQ(run.program, shutdown_command().program);
            EXPECT_EQ(run.arguments, shutdown_command().arguments);
        }
        EXPECT_EQ(log.records(), c.records);
        const auto& boxes = controller().fake_dialogs.calls;
        ASSERT_EQ(boxes.size(), c.boxes.size());
        // The first box is always the confirmation question.
        EXPECT_EQ(boxes[0].title, QStringLiteral("确认关机"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("确定要关闭计算机吗？"));
        if (boxes.size() > 1) {
            EXPECT_EQ(boxes[1].kind, QStringLiteral("error"));
            EXPECT_EQ(boxes[1].title, QStringLiteral("错误"));
            EXPECT_EQ(boxes[1].text, QStringLiteral("无法执行关机操作"));
        }
        // Shutting down, or failing to, leaves the lock open.
        EXPECT_TRUE(screen.window_exists()); // the lock stays until the system goes down
    }
}

TEST_F(LockScreenTest, LinuxShutsDownWithHaltNow) {
    EXPECT_EQ(shutdown_command().program, QStringLiteral("shutdown"));
    EXPECT_EQ(shutdown_command().arguments, (QStringList{QStringLiteral("-h"), QStringLiteral("now")}));
}

TEST_F(LockScreenTest, ClosingTwiceTellsTheControllerOnceAndLogsTwice) {
    LockScreen& screen = open_lock();
    screen.show_emergency_unlock();
    QPointer<QWidget> window = screen.window();
    QPointer<EmergencyDialog> dialog = screen.emergency_dialogs().at(0);
    LogCapture log;
    // The first close hides the open dialog. The second close logs again, but the controller hears
    // of the closing only once.
    screen.close();
    EXPECT_FALSE(dialog->isVisible());
    screen.close();
    EXPECT_EQ(controller().calls, std::vector<std::string>{"lock_screen_closed"});
    EXPECT_EQ(log.records(), (Records{"INFO - 锁定屏幕已关闭", "INFO - 锁定屏幕已关闭"}));

    // A closed lock screen is inert; its window and dialogs are gone.
    screen.update_time_display();
    screen.check_auto_unlock();
    screen.show_again();
    screen.on_close();
    EXPECT_FALSE(screen.is_hidden());
    process_deferred_deletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(dialog.isNull());
}

// The lock window is a child of the main window, so destroying the main window removes it too.
TEST_F(LockScreenTest, TheWindowGoesWithTheMainWindow) {
    FakeController owner;
    auto screen = std::make_unique<LockScreen>(owner, runner);
    owner.root_window.reset();
    EXPECT_FALSE(screen->window_exists());
    // Closing afterwards neither fails nor tells the controller.
    screen->close(); // still safe; there was nothing left to destroy
    EXPECT_TRUE(owner.calls.empty());
}

} // namespace
} // namespace korvane::test
