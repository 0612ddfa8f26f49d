/*
 * Fills the controller's root widget with the settings window. It sets the title, the fixed
 * 900×700 size, a centred position, the background palette and the icon. It then stacks a title
 * label, a tab widget holding six tabs, and a bottom bar of two buttons. Each tab object receives
 * the shared QTabWidget and adds its own page, so the construction order is the tab order. The bar
 * buttons only forward to the ControllerPort, to close the window or to quit the program.
 */
#include "main_window/settings_ui.h"

#include "logger.h"
#include "logo_icon.h"
#include "main_window/controller_port.h"
#include "main_window/tabs/about_tab.h"
#include "main_window/tabs/password_tab.h"
#include "main_window/tabs/schedule_tab.h"
#include "main_window/tabs/stats_tab.h"
#include "main_window/tabs/system_tab.h"
#include "main_window/tabs/tab_widgets.h"
#include "main_window/tabs/whitelist_tab.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace korvane {
namespace {

const QString window_title = QStringLiteral("Orlisk控制屏幕保护程序");

// Toward minus infinity, so a screen narrower than the window gives a negative origin.
int floor_half(int value) {
    // Example: −101 gives −((101+1)/2) = −51, where plain C++ division would truncate to −50; 101
    // gives 50.
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

QPushButton* bar_button(const QString& text, const char* colour) {
    // The button has no parent here; adding it to the bar layout reparents it to the bar widget.
    auto* button = new QPushButton(text);
    button->setFont(arial(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                         " padding: 8px 20px; }")
                              .arg(QLatin1String(colour)));
    return button;
}

} // namespace

QString SettingsUi::default_resource_folder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

QPoint SettingsUi::centred_origin(const QSize& screen) {
    // Example: a 1920×1080 screen gives (1020/2, 380/2) = (510, 190); an 800×600 screen gives
    // (−50, −50).
    return {floor_half(screen.width() - window_width), floor_half(screen.height() - window_height)};
}

SettingsUi::SettingsUi(QWidget* root, ControllerPort& controller, const QString& resource_folder) {
    root->setWindowTitle(window_title);
    // Falls back to the primary screen when the root is not yet on a screen. With no screen at
    // all, a window-sized screen is assumed, which gives origin (0, 0).
    const QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
    root->resize(window_width, window_height);
    root->move(centred_origin(screen ? screen->size() : QSize(window_width, window_height)));
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, settings_background);
    root->setPalette(palette);
    // Without auto-fill the palette's Window colour would not be painted behind the contents.
    root->setAutoFillBackground(true);

    set_icon(root, resource_folder);

    // Installing this layout on root is why root must have no layout beforehand.
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QLabel(window_title);
    title->setFont(arial(18, true));
    title->setStyleSheet(QStringLiteral("QLabel { color: #333333; background-color: #f0f0f0; }"));
    add_with_margins(layout, title, {0, 20, 0, 20}, Qt::AlignHCenter);

    tabs_ = new QTabWidget;
    // Stretch factor 1 gives the tabs all spare height, while the title and the bar keep their
    // natural height.
    add_with_margins(layout, tabs_, {20, 0, 20, 20}, {}, 1);
    schedule_tab_ = std::make_unique<ScheduleTab>(tabs_, controller);
    // PasswordTab reads the stored security question while being built, so the controller's config
    // manager must already exist here.
    password_tab_ = std::make_unique<PasswordTab>(tabs_, controller);
    stats_tab_ = std::make_unique<StatsTab>(tabs_, controller);
    whitelist_tab_ = std::make_unique<WhitelistTab>(tabs_, controller);
    system_tab_ = std::make_unique<SystemTab>(tabs_, controller);
    about_tab_ = std::make_unique<AboutTab>(tabs_);

    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    auto* bar_layout = new QHBoxLayout(bar);
    bar_layout->setContentsMargins(0, 10, 0, 10);
    bar_layout->setSpacing(10);
    close_button_ = bar_button(QStringLiteral("关闭窗口（程序继续运行）"), "#e74c3c");
    quit_button_ = bar_button(QStringLiteral("退出软件"), "#3498db");
    bar_layout->addStretch();
    bar_layout->addWidget(close_button_);
    bar_layout->addWidget(quit_button_);
    bar_layout->addStretch();
    layout->addWidget(bar);
    // The lambdas hold the controller by reference, so it must outlive these connections. Using
    // `this` as the context drops them when SettingsUi is destroyed.
    connect(close_button_, &QPushButton::clicked, this, [&controller] { controller.close_main_window(); });
    connect(quit_button_, &QPushButton::clicked, this,
            [&controller] { controller.quit_program_from_button(); });
}

SettingsUi::~SettingsUi() = default;

void SettingsUi::set_icon(QWidget* root, const QString& resource_folder) {
    // The path is resource_folder/logo.ico made absolute. A missing file or a load exception only
    // logs a warning and leaves the window's default icon.
    const QString path = QFileInfo(QDir(resource_folder), QStringLiteral("logo.ico")).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        logger().warning("图标文件不存在: " + path.toStdString());
        return;
    }
    try {
        root->setWindowIcon(load_logo(path));
    } catch (const std::exception& e) {
        logger().warning(std::string("加载图标失败: ") + e.what());
    }
}

} // namespace korvane
