/*
 * Tests the tray icon over a fake controller and an empty temporary resource folder: setup makes a
 * visible icon with a tooltip and a five-item menu, and each menu command logs at once but posts
 * its controller work to the UI loop, which the tests run with processEvents. Clicks are timed on
 * the controller's fake clock to find double-clicks, and the icon image is either drawn or loaded
 * from logo.ico in the resource folder. When the image or the tray facility is missing, no icon is
 * made, yet the exit still runs the shutdown sequence.
 */
#include "system_tray.h"

#include "support/fake_controller.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

using Records = std::vector<std::string>;

// Expected colours of the drawn image: background, ellipse fill and letter.
const QRgb green = qRgb(78, 204, 163);
const QRgb dark = qRgb(26, 26, 46);
const QRgb white = qRgb(255, 255, 255);

// Every day has either no slot or one slot over the whole day, so the status box can only show one
// of its two texts.
Json week(bool locked) {
    Json schedule = Json::object();
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        schedule[day] = locked ? Json::array() : Json::array({Json{{"start", "00:00"}, {"end", "23:59"}}});
    return schedule;
}

// Rendered at 64x64 and converted to RGB32 so pixel() values compare equal to qRgb constants.
QImage image_of(const QIcon& icon) {
    return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs the work the tray posted to the UI loop.
void run_posted_work() {
    // Delivers only the events already posted, so a test can check the state before and after it.
    QCoreApplication::processEvents();
}

class SystemTrayTest : public testing::Test {
protected:
    test::FakeController controller_;
    // No logo.ico here: the drawn image is used.
    QString resources_ = test::make_temp_folder(QStringLiteral("resources"));
};

TEST_F(SystemTrayTest, SetupShowsTheIconWithTooltipAndMenu) {
    test::LogCapture log;
    // The second argument says the tray facility is present; with false no icon is made.
    SystemTrayIcon tray(controller_, true, resources_);
    ASSERT_NE(tray.icon(), nullptr);
    EXPECT_TRUE(tray.icon()->isVisible());
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Orlisk控制屏幕保护程序"));
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu());
    QStringList texts;
    for (const QAction* action : tray.menu()->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"打开设置", "隐藏窗口", "查看状态", "立即锁定", "退出程序"}));
    // The three setup records, in this order.
    EXPECT_EQ(log.records(), (Records{"INFO - 开始设置系统托盘...", "INFO - 系统托盘线程启动...",
                                      "INFO - 系统托盘设置完成"}));
}

TEST_F(SystemTrayTest, MenuCommandsLogThenPostTheirWork) {
    struct Case {
        int item;
        bool gate_allows;
        std::vector<std::string> calls;
        Records records;
    };
    // item indexes the menu; calls are what the controller sees once the posted work runs. The
    // status item makes no controller call, and only an allowed quit adds the closing record.
    const Case cases[] = {
        {0, true, {"admin_gate(OpenSettings)", "show_settings_window"}, {"INFO - 显示主窗口..."}},
        {0, false, {"admin_gate(OpenSettings)"}, {"INFO - 显示主窗口..."}},
        {1, true, {"hide_root"}, {"INFO - 主窗口已隐藏"}},
        {2, true, {}, {}},
        {3, true, {"immediate_lock(true)"}, {}},
        {4,
         true,
         {"admin_gate(QuitFromTray)", "safe_exit"},
         {"INFO - 从菜单退出程序...", "INFO - 系统托盘线程结束"}},
        {4, false, {"admin_gate(QuitFromTray)"}, {"INFO - 从菜单退出程序..."}},
    };
    for (const Case& c : cases) {
        // A new tray for each case, so a quit that hid the icon does not carry over.
        SystemTrayIcon tray(controller_, true, resources_);
        SCOPED_TRACE(tray.menu()->actions().at(c.item)->text().toStdString());
        controller_.calls.clear();
        controller_.gate_allows = c.gate_allows;
        test::LogCapture log;
        tray.menu()->actions().at(c.item)->trigger();
        // The trigger itself only logs and posts; no controller call may happen before the loop
        // runs.
        EXPECT_TRUE(controller_.calls.empty()) << "ran before the UI loop took the posted work";
        run_posted_work();
        EXPECT_EQ(controller_.calls, c.calls);
        EXPECT_EQ(log.records(), c.records);
        // Only a quit that the gate allowed takes the icon away.
        EXPECT_EQ(tray.icon()->isVisible(), !(c.item == 4 && c.gate_allows));
    }
}

TEST_F(SystemTrayTest, StatusBoxFollowsTheScheduleAlone) {
    SystemTrayIcon tray(controller_, true, resources_);
    for (const bool locked : {true, false}) {
        // The same tray reads each newly stored schedule, so the box follows the schedule and not
        // any lock state.
        controller_.store->set_weekly_schedule(week(locked));
        controller_.fake_dialogs.calls.clear();
        tray.menu()->actions().at(2)->trigger();
        run_posted_work();
        ASSERT_EQ(controller_.fake_dialogs.calls.size(), 1u);
        const auto& box = controller_.fake_dialogs.calls[0];
        EXPECT_EQ(box.kind, QStringLiteral("information"));
        EXPECT_EQ(box.title, QStringLiteral("状态"));
        EXPECT_EQ(box.text, locked ? QStringLiteral("当前状态: 已锁定") : QStringLiteral("当前状态: 可用"));
    }
}

// A click counts as a double when it comes strictly under 0.3 s after the previous click, and
// every click becomes the new reference. For example, in {0, 0.29, 0.31, 0.2} the second click
// opens, the third is 0.31 s after the second and does not, and the fourth opens: two.
TEST_F(SystemTrayTest, ClicksLessThanAThirdOfASecondApartOpenTheSettings) {
    struct Click {
        double after; // seconds since the previous click
        QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Trigger;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        long opens;
    };
    const Case cases[] = {
        {"the first click after start is a single one", {{0}}, 0},
        {"exactly the threshold apart: two singles", {{0}, {0.3}}, 0},
        {"just under the threshold: a double-click", {{0}, {0.299}}, 1},
        {"three quick clicks open the settings path twice", {{0}, {0.2}, {0.2}}, 2},
        {"every click moves the reference", {{0}, {0.29}, {0.31}, {0.2}}, 2},
        // Qt reports the second press of a fast pair as DoubleClick: it counts as a click.
        {"Qt's double-click report is one more click", {{0}, {0.2, QSystemTrayIcon::DoubleClick}}, 1},
        {"the context click opens the menu and is no click", {{0}, {0.1, QSystemTrayIcon::Context}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemTrayIcon tray(controller_, true, resources_);
        controller_.calls.clear();
        test::LogCapture log;
        for (const Click& click : c.clicks) {
            controller_.fake_clock.advance_seconds(click.after);
            // Emitting activated directly stands in for the platform's report of a click.
            Q_EMIT tray.icon()->activated(click.reason);
        }
        run_posted_work();
        const auto records = log.records();
        EXPECT_EQ(std::count(records.begin(), records.end(), "INFO - 双击托盘图标"), c.opens);
        EXPECT_EQ(std::count(records.begin(), records.end(), "INFO - 显示主窗口..."), c.opens);
        EXPECT_EQ(std::count(controller_.calls.begin(), controller_.calls.end(), "admin_gate(OpenSettings)"),
                  c.opens);
        // Moves the shared fake clock well past the threshold before the next case.
        controller_.fake_clock.advance_seconds(10);
    }
}

TEST_F(SystemTrayTest, WithoutLogoTheDrawnImageIsUsed) {
    SystemTrayIcon tray(controller_, true, resources_);
    const auto icon = tray.create_icon_image();
    ASSERT_TRUE(icon);
    const QImage image = image_of(*icon);
    ASSERT_EQ(image.size(), QSize(64, 64));

    // The ellipse's box runs from pixel 10 to pixel 54 inclusive.
    const std::pair<QPoint, QRgb> spots[] = {
        {{0, 0}, green},  {{63, 63}, green}, {{12, 12}, green}, {{9, 32}, green}, {{55, 32}, green},
        {{32, 9}, green}, {{32, 55}, green}, {{10, 32}, dark},  {{54, 32}, dark}, {{32, 10}, dark},
        {{32, 54}, dark}, {{45, 45}, dark},  {{20, 45}, dark},
    };
    // Points outside the ellipse's box must be green and points inside dark; a mismatch prints its
    // coordinates.
    for (const auto& [point, colour] : spots)
        EXPECT_EQ(image.pixel(point), colour) << point.x() << "," << point.y();

    // The white K starts at (18, 20), lies on the ellipse, and nothing else is drawn.
    QRect letter;
    // Every pixel must be one of the three colours, and the white ones are joined into one
    // bounding rectangle.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == green || pixel == dark || pixel == white) << x << "," << y;
            if (pixel == white)
                letter |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(letter.isEmpty());
    EXPECT_GE(letter.left(), 18);
    EXPECT_GE(letter.top(), 20);
    // The letter's box stays inside the ellipse's box, which runs from 10 to 54.
    EXPECT_LE(letter.right(), 40);
    EXPECT_LE(letter.bottom(), 44);
}

TEST_F(SystemTrayTest, LogoFromTheResourceFolderIsUsedUnchanged) {
    // A solid red logo, read back at its own size, so its centre pixel shows it was used
    // unchanged.
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    ASSERT_TRUE(red.save(resources_ + QStringLiteral("/logo.ico"), "ICO"));
    SystemTrayIcon tray(controller_, true, resources_);
    const auto icon = tray.create_icon_image();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixmap(QSize(32, 32)).toImage().pixel(16, 16), qRgb(200, 0, 0));
}

TEST_F(SystemTrayTest, WithoutAnImageOrTheFacilityThereIsNoIcon) {
    QFile broken(resources_ + QStringLiteral("/logo.ico"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Text that is no image makes loading fail, which leads to the two error records below.
    broken.write("not an icon");
    broken.close();
    {
        test::LogCapture log;
        SystemTrayIcon tray(controller_, true, resources_);
        EXPECT_EQ(tray.icon(), nullptr);
        const auto records = log.records();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0], "INFO - 开始设置系统托盘...");
        // rfind at position 0 checks only that the record starts with this prefix.
        EXPECT_EQ(records[1].rfind("ERROR - 创建托盘图标失败: ", 0), 0u) << records[1];
        EXPECT_EQ(records[2], "ERROR - 无法创建托盘图标图像");
    }
    {
        test::LogCapture log;
        SystemTrayIcon tray(controller_, false, resources_);
        EXPECT_EQ(tray.icon(), nullptr);
        // Without the facility there is a single warning and no attempt to build an image.
        EXPECT_EQ(log.records(), Records{"WARNING - 系统托盘需要托盘图标功能和图像功能，未创建托盘图标"});
        // The exit still runs the shutdown sequence.
        controller_.calls.clear();
        // do_exit calls safe_exit even though there is no icon to stop.
        tray.do_exit();
        EXPECT_EQ(controller_.calls, std::vector<std::string>{"safe_exit"});
    }
}

TEST_F(SystemTrayTest, ExitStopsTheIconOnceThenRunsTheShutdownSequence) {
    SystemTrayIcon tray(controller_, true, resources_);
    test::LogCapture log;
    tray.do_exit();
    // The shutdown sequence stops the icon a second time: no harm, no second line.
    tray.stop();
    EXPECT_FALSE(tray.icon()->isVisible());
    EXPECT_EQ(controller_.calls, std::vector<std::string>{"safe_exit"});
    EXPECT_EQ(log.records(), Records{"INFO - 系统托盘线程结束"});
}

TEST(SystemTrayFacility, OffscreenSessionHasNoTray) {
    test::LogCapture log;
    // check_facility is static, and under the offscreen platform the tests use it finds no tray
    // and logs one warning.
    EXPECT_FALSE(SystemTrayIcon::check_facility());
    EXPECT_EQ(log.records(), Records{"WARNING - 系统托盘不可用: 缺少托盘图标功能"});
}

} // namespace
} // namespace korvane
