/*
 * Tests LockWarning against a FakeController whose clock each test sets by hand. Each check reads
 * that clock and may open a LockWarningWindow as a child of the controller's root, and it keeps a
 * flag saying a warning was shown. The fixture shares one controller, with an administrator
 * password, across the whole suite. Before each test it resets the warning time to 5 minutes, and
 * after each test it destroys any windows left over. check_at runs one check and counts the
 * windows it opened.
 */
#include "main_window/lock_warning.h"
#include "main_window/lock_warning_window.h"
#include "support/fake_controller.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// 2024-03-04 is a Monday; the default schedule allows 08:00-22:00 on weekdays.
QDateTime monday(int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(2024, 3, 4), QTime(hour, minute, second, ms));
}

// Flushes pending deleteLater requests so that windows marked for deletion are really destroyed;
// until then a QPointer to them stays non-null.
void process_deferred_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class LockWarningTest : public testing::Test {
protected:
    // The administrator password is set once for the suite, because a controller without one never
    // shows a warning (see NoWarningWithoutAnAdministratorPassword).
    static void SetUpTestSuite() {
        shared = new FakeController;
        shared->store->set_admin_password("adm-456");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    // One test changes the warning time on the shared store to 10 and then 3, so each test starts
    // again from 5.
    void SetUp() override {
        if (controller().store->get_warning_before_lock() != 5)
            controller().store->set_warning_before_lock(5);
    }
    void TearDown() override {
        // Destroying leftover windows matters because SetupClearsTheFlagAndChecksAtOnce counts
        // every window under the root, not just the new ones.
        qDeleteAll(windows());
        process_deferred_deletes();
    }

    static FakeController& controller() { return *shared; }
    // Only windows parented to the root are counted.
    static QList<LockWarningWindow*> windows() {
        return controller().root()->findChildren<LockWarningWindow*>();
    }
    // Runs one check at `moment`; answers how many warning windows it opened.
    static qsizetype check_at(LockWarning& warning, const QDateTime& moment) {
        // Counting the difference keeps windows opened by earlier steps out of the answer.
        const qsizetype before = windows().size();
        controller().fake_clock.set(moment);
        warning.check_warning();
        return windows().size() - before;
    }

    static inline FakeController* shared = nullptr;
};

TEST_F(LockWarningTest, WarnsOncePerApproachAndRearmsBeyondTheWarningTime) {
    struct Step {
        QDateTime moment;
        qsizetype opened;
        bool flag_after;
    };
    // With the lock at 22:00 and a 5-minute warning, 21:54:59.999 is 5 minutes and 1 ms away, so
    // nothing opens. 21:55:00 is exactly 5 minutes away, so a window opens. At 21:50 the lock is
    // 10 minutes away and the flag clears. At 21:55:40 it is 4 min 20 s away, and a second window
    // opens.
    const Step steps[] = {
        {monday(21, 54, 59, 999), 0, false}, // a hair over 5 minutes away
        {monday(21, 55, 0), 1, true},        // exactly 5 minutes: shown
        {monday(21, 56, 0), 0, true},        // once per approach
        {monday(21, 59, 59, 999), 0, true},
        {monday(22, 0, 0), 0, true},   // the lock moment itself: nothing changes
        {monday(22, 1, 0), 0, true},   // locked, no next lock: nothing changes
        {monday(21, 50, 0), 0, false}, // farther away again: re-armed
        {monday(21, 55, 40), 1, true},
    };
    // A single LockWarning runs through every step, so its flag carries from one step to the next.
    LockWarning warning(controller());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.moment.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(check_at(warning, step.moment), step.opened);
        EXPECT_EQ(warning.warning_shown(), step.flag_after);
    }
}

TEST_F(LockWarningTest, SetupClearsTheFlagAndChecksAtOnce) {
    LockWarning warning(controller());
    // The first window opens at 21:57. Setup at 21:58 opens a second one even though the flag was
    // set, so setup must clear the flag and check at once. The first window stays open.
    EXPECT_EQ(check_at(warning, monday(21, 57, 0)), 1);
    controller().fake_clock.set(monday(21, 58, 0));
    warning.setup_warning_system();
    EXPECT_EQ(windows().size(), 2);
    EXPECT_TRUE(warning.warning_shown());
}

TEST_F(LockWarningTest, NoWarningWithoutAnAdministratorPassword) {
    // This controller is separate from the shared one and has no administrator password; its clock
    // is set on its own.
    FakeController bare;
    bare.fake_clock.set(monday(21, 57, 0));
    LockWarning warning(bare);
    warning.setup_warning_system();
    warning.check_warning();
    EXPECT_TRUE(bare.root()->findChildren<LockWarningWindow*>().isEmpty());
    EXPECT_FALSE(warning.warning_shown());
}

TEST_F(LockWarningTest, TheWindowNamesTheWarningTimeAndSitsCentredOnTop) {
    controller().store->set_warning_before_lock(10);
    LockWarning warning(controller());
    // With a 10-minute warning, 21:50:30 is 9.5 minutes before the 22:00 lock, so one window
    // opens.
    ASSERT_EQ(check_at(warning, monday(21, 50, 30)), 1);

    LockWarningWindow* window = windows().at(0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("锁定提醒"));
    EXPECT_EQ(window->size(), QSize(500, 300));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window is centred by halving the space left over on each axis with integer division.
    EXPECT_EQ(window->pos(), QPoint((screen.width() - 500) / 2, (screen.height() - 300) / 2));
    EXPECT_EQ(window->title_label()->text(), QStringLiteral("⚠️ 即将锁定"));
    EXPECT_EQ(window->message_label()->text(), QStringLiteral("将在10分钟后锁定屏幕\n请保存您的工作"));
    EXPECT_EQ(window->acknowledge_button()->text(), QStringLiteral("知道了"));

    // A later change of the warning time leaves an open window's text alone.
    controller().store->set_warning_before_lock(3);
    EXPECT_EQ(window->message_label()->text(), QStringLiteral("将在10分钟后锁定屏幕\n请保存您的工作"));
}

TEST_F(LockWarningTest, ACloseRequestHidesAndAcknowledgingDestroys) {
    LockWarning warning(controller());
    ASSERT_EQ(check_at(warning, monday(21, 56, 0)), 1);
    QPointer<LockWarningWindow> window = windows().at(0);

    // close() returns false: the close event is refused, and the window is hidden but not
    // destroyed.
    EXPECT_FALSE(window->close());
    process_deferred_deletes();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());

    window->show();
    // Acknowledging destroys the window through a deferred delete, so the QPointer becomes null
    // only after the flush.
    QTest::mouseClick(window->acknowledge_button(), Qt::LeftButton);
    process_deferred_deletes();
    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace korvane::test
