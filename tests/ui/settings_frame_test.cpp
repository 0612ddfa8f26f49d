/*
 * Tests SettingsUi as it builds onto a FakeController's root widget. centred_origin is checked on
 * its own as a pure function. The built window is checked for its title, size and position, its
 * six tabs, and its bottom buttons, which record their calls on the controller. The window icon is
 * read from the resource folder, and a warning is logged when the file is absent or unreadable.
 */
#include "main_window/settings_ui.h"

#include "support/fake_controller.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(SettingsFrame, OriginIsCentredByFloorDivision) {
    // For a 900×700 window: 990×761 gives (90/2, 61/2) = (45, 30). 899×699 gives (-1/2, -1/2),
    // which floors to (-1, -1), where truncation would give 0.
    const struct {
        QSize screen;
        QPoint origin;
    } cases[] = {
        {{990, 761}, {45, 30}},   {{1920, 1080}, {510, 190}}, {{901, 701}, {0, 0}},
        {{800, 600}, {-50, -50}}, {{899, 699}, {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsUi::centred_origin(c.screen), c.origin)
            << c.screen.width() << "x" << c.screen.height();
}

TEST(SettingsFrame, BuildsTitleTabsAndBottomBar) {
    FakeController controller;
    QWidget* root = controller.root();
    // A fresh, empty resource folder, so no icon file is present.
    SettingsUi ui(root, controller, make_temp_folder(QStringLiteral("resources")));

    EXPECT_EQ(root->windowTitle(), QStringLiteral("Orlisk控制屏幕保护程序"));
    EXPECT_EQ(root->size(), QSize(900, 700));
    EXPECT_EQ(root->pos(), SettingsUi::centred_origin(QGuiApplication::primaryScreen()->size()));
    EXPECT_FALSE(root->isVisible()); // shown only by the controller

    QStringList titles;
    for (int i = 0; i < ui.tab_widget()->count(); ++i)
        titles << ui.tab_widget()->tabText(i);
    // The tabs must appear in exactly this order.
    EXPECT_EQ(titles, (QStringList{"时间设置", "密码设置", "使用统计", "白名单应用", "系统设置", "关于我"}));

    // The window title, the title label and the about tab's title read the same.
    int same_text = 0;
    // A bool adds as 0 or 1, so this counts the labels whose text equals the window title.
    for (const QLabel* label : root->findChildren<QLabel*>())
        same_text += label->text() == root->windowTitle();
    EXPECT_EQ(same_text, 2);

    EXPECT_EQ(ui.close_button()->text(), QStringLiteral("关闭窗口（程序继续运行）"));
    EXPECT_EQ(ui.quit_button()->text(), QStringLiteral("退出软件"));
    QTest::mouseClick(ui.close_button(), Qt::LeftButton);
    QTest::mouseClick(ui.quit_button(), Qt::LeftButton);
    // The calls are recorded in the order the buttons were clicked.
    EXPECT_THAT(controller.calls, ElementsAre("close_main_window", "quit_program_from_button"));
}

TEST(SettingsFrame, IconFromTheResourceFolderOrAWarning) {
    enum class Icon { Absent, Garbage, Valid };
    for (const Icon icon : {Icon::Absent, Icon::Garbage, Icon::Valid}) {
        const QString folder = make_temp_folder(QStringLiteral("resources"));
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("logo.ico"));
        if (icon == Icon::Garbage) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not an icon");
        } else if (icon == Icon::Valid) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(QImageWriter(path, "ico").write(image));
        }

        FakeController controller;
        // The capture starts before SettingsUi is built, so it catches the warnings logged during
        // construction.
        const LogCapture log;
        SettingsUi ui(controller.root(), controller, folder);

        std::vector<std::string> warnings;
        for (const std::string& record : log.records())
            if (record.rfind("WARNING", 0) == 0)
                warnings.push_back(record);
        switch (icon) {
        case Icon::Absent:
            EXPECT_THAT(warnings, ElementsAre("WARNING - 图标文件不存在: " + path.toStdString()));
            // The attribute stays unset when no icon was ever applied to the root.
            EXPECT_FALSE(controller.root()->testAttribute(Qt::WA_SetWindowIcon));
            break;
        case Icon::Garbage:
            EXPECT_THAT(warnings, ElementsAre(StartsWith("WARNING - 加载图标失败: ")));
            EXPECT_FALSE(controller.root()->testAttribute(Qt::WA_SetWindowIcon));
            break;
        case Icon::Valid:
            EXPECT_THAT(warnings, IsEmpty());
            // A valid file gives the root an icon with at least one size.
            EXPECT_FALSE(controller.root()->windowIcon().availableSizes().isEmpty());
            break;
        }
    }
}

} // namespace
} // namespace korvane::test
