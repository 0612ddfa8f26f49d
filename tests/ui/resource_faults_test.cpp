// A missing or damaged logo.ico under the whole controller: the settings window, the tray and the
// password dialog each say what they could not do, and the program locks and unlocks as always.
#include "controller_harness.h"
#include "main_window/password_dialog.h"
#include "support/log_capture.h"
#include "system_tray.h"

#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <functional>

namespace korvane {
namespace {

using test::ControllerHarness;
using test::LogCapture;

bool has_record_starting(const std::vector<std::string>& records, const std::string& head) {
    for (const std::string& record : records)
        if (record.rfind(head, 0) == 0)
            return true;
    return false;
}

struct LogoCase {
    const char* name;
    std::function<void(const QString& logo)> make;
    std::vector<std::string> record_heads; // at start, each at the head of some record
    bool drawn_tray_icon;                  // the fallback image, or no tray icon at all
};

TEST(ResourceFaults, ABadLogoIsLoggedAndChangesNothingElse) {
    const LogoCase cases[] = {
        {"missing", [](const QString&) {}, {"WARNING - 图标文件不存在: "}, true},
        {"not an image",
         [](const QString& logo) {
             QFile file(logo);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("\0\0\1\0 not an icon at all", 24);
         },
         {"WARNING - 加载图标失败: ", "ERROR - 创建托盘图标失败: ", "ERROR - 无法创建托盘图标图像"},
         false},
        {"a folder",
         [](const QString& logo) { QDir().mkpath(logo); },
         {"WARNING - 加载图标失败: ", "ERROR - 创建托盘图标失败: ", "ERROR - 无法创建托盘图标图像"},
         false},
    };
    for (const LogoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h(QStringLiteral("logo"), StartupFacilities{true, true});
        const QString logo = QFileInfo(h.resource_folder() + "/logo.ico").absoluteFilePath();
        c.make(logo);
        h.write_settings(
            test::settings_document(test::every_day(Json::parse(R"([{"start": "08:00", "end": "22:00"}])"))));
        h.clock.set(QDateTime(QDate(2024, 3, 4), QTime(23, 0)));
        LogCapture log;
        h.start();
        const auto records = log.records();
        for (const std::string& head : c.record_heads)
            EXPECT_TRUE(has_record_starting(records, head)) << head << "\n"
                                                            << ::testing::PrintToString(records);
        if (!QFileInfo::exists(logo))
            EXPECT_TRUE(has_record_starting(records, "WARNING - 图标文件不存在: " + logo.toStdString()));

        QSystemTrayIcon* tray = h.controller->tray_icon()->icon();
        ASSERT_EQ(tray != nullptr, c.drawn_tray_icon);
        if (tray)
            EXPECT_EQ(tray->icon().pixmap(64, 64).toImage().pixel(2, 2), qRgb(78, 204, 163))
                << "the drawn image";

        // Locked as always; the password dialog opens with the same file and takes a password.
        EXPECT_TRUE(h.lock_shown());
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<PasswordDialog*>(widget); dialog && dialog->isVisible()) {
                    shown = true;
                    QTest::keyClicks(dialog->field(), "admin");
                    QTest::keyClick(dialog->field(), Qt::Key_Return);
                    return;
                }
        });
        bool opened = false;
        h.controller->admin_gate(GateUse::OpenSettings, [&opened] { opened = true; });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(opened);
        h.type_on_lock("temp");
        EXPECT_FALSE(h.lock_shown()) << "the temporary password still unlocks";
    }
}

} // namespace
} // namespace korvane
