/*
 * Builds the "关于我" page as fixed text inside a ScrollPanel. A first group holds the product name,
 * version and description, and four titled groups follow, filled from the constant strings below.
 * No setting is read or written, so the page never changes after construction. Each group is a
 * QGroupBox with its own vertical layout, added to the panel's layout with the same side margins,
 * in call order.
 */
#include "main_window/tabs/about_tab.h"

#include "main_window/tabs/scroll_panel.h"
#include "main_window/tabs/tab_widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {
namespace {

// These texts are UTF-8 and go through QString::fromUtf8. Their embedded newlines become line
// breaks inside a single label per group.
const char* const description = "Orlisk控制屏幕保护程序是一款智能的桌面时间管理应用，\n"
                                "用于管理和限制电脑使用时间，帮助用户养成健康的使用习惯。";

const char* const features = "• 📅 灵活的时间设置：为周一至周日分别设置可用时间段\n"
                             "• ⏰ 实时监控：后台自动检查时间并执行锁定\n"
                             "• 🔐 双重密码保护：管理员密码和临时退出密码\n"
                             "• 🚀 开机自启动：随Windows自动启动\n"
                             "• ⏳ 临时解锁：可设置临时解锁时间限制\n"
                             "• ⚠️ 锁定前提醒：锁定前弹出警告\n"
                             "• 🆘 紧急解锁：安全问题/答案验证解锁\n"
                             "• 📊 使用统计：记录每日使用时间\n"
                             "• ✅ 白名单应用：锁定时间仍可使用指定应用";

const char* const hotkeys = "• Ctrl+Alt+A - 显示/打开设置窗口\n"
                            "• Ctrl+Alt+H - 隐藏窗口\n"
                            "• Ctrl+Alt+L - 立即锁定屏幕\n"
                            "• Ctrl+Alt+E - 退出程序（需要密码）\n"
                            "• Ctrl+Alt+Shift+Q - 强制退出";

const char* const distributor =
    "发行方：Korvane 项目\n"
    "Korvane 是一个开源项目，开发并维护这款按用户、按星期管理电脑使用时间的锁屏程序。\n"
    "项目提供：\n"
    "• 每周时间计划、到时自动锁屏与锁定前提醒\n"
    "• 临时解锁、紧急解锁和每日使用统计\n"
    "项目特点：\n"
    "• 设置文件按本机和当前登录用户加密保存\n"
    "• 同一套源代码支持 Windows 和 Linux (X11)";

const char* const rights = "Copyright © Korvane 项目\n"
                           "本软件依据 MIT 许可证发布，可自由使用、复制、修改和分发，\n"
                           "但须保留版权声明和许可声明；软件按“原样”提供，不附带任何担保。\n"
                           "问题反馈和支持：请向 Korvane 项目提交问题报告。";

// Returns the group so the caller can fill it. The 20-pixel inner margins and the 10-pixel
// vertical gap around each group are set only here.
QGroupBox* add_group(ScrollPanel& panel, const QString& title) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    add_with_margins(panel.layout(), group, {20, 10, 20, 10});
    return group;
}

void add_text_group(ScrollPanel& panel, const QString& title, const char* text) {
    QGroupBox* group = add_group(panel, title);
    // The static_cast holds only because add_group always gives the box a QVBoxLayout.
    static_cast<QVBoxLayout*>(group->layout())
        ->addWidget(plain_label(QString::fromUtf8(text), arial(11)), 0, Qt::AlignLeft);
}

} // namespace

AboutTab::AboutTab(QTabWidget* tabs) {
    setup_about_tab(tabs);
}

void AboutTab::setup_about_tab(QTabWidget* tabs) {
    auto* page = new QWidget;
    // addTab reparents the page to the tab widget, which then owns and deletes it.
    tabs->addTab(page, QStringLiteral("关于我"));
    scroll_panel_ = new ScrollPanel(page);

    QGroupBox* info = add_group(*scroll_panel_, QStringLiteral("软件信息"));
    auto* info_layout = static_cast<QVBoxLayout*>(info->layout());
    // The heading lines are centred, while the text groups below are left-aligned.
    add_with_margins(info_layout, plain_label(QStringLiteral("Orlisk控制屏幕保护程序"), arial(16, true)),
                     {0, 0, 0, 10}, Qt::AlignHCenter);
    add_with_margins(info_layout, plain_label(QStringLiteral("版本: 1.0"), arial(12)), {0, 5, 0, 5},
                     Qt::AlignHCenter);
    add_with_margins(info_layout, plain_label(QString::fromUtf8(description), arial(11)), {0, 10, 0, 10},
                     Qt::AlignHCenter);

    // These four groups appear below the information group in this order.
    add_text_group(*scroll_panel_, QStringLiteral("主要功能"), features);
    add_text_group(*scroll_panel_, QStringLiteral("快捷键"), hotkeys);
    add_text_group(*scroll_panel_, QStringLiteral("开发团队"), distributor);
    add_text_group(*scroll_panel_, QStringLiteral("版权信息"), rights);

    // Here the wheel scrolls wherever the pointer stands, labels and groups included.
    scroll_panel_->attach_wheel_to_contents();
}

} // namespace korvane
