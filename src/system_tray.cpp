/*
 * Puts the program's icon and context menu in the system tray and turns their events into
 * controller calls. The constructor builds everything at once through setup_tray. When the
 * facility is missing or no icon image can be made, icon_ and menu_ stay empty and nothing is
 * shown. Menu entries and double clicks do little more than post work to the UI loop as queued
 * calls. The posted methods then call the ControllerPort and pass through admin_gate for opening
 * settings and quitting. Each handler and posted method catches and logs its own exceptions.
 */
#include "system_tray.h"

#include "clock.h"
#include "logger.h"
#include "logo_icon.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "time_checker.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvane {
namespace {

void log_error(const char* text, const std::exception& e) {
    logger().error(std::string(text) + e.what());
}

} // namespace

// Needs a QGuiApplication. On xcb and windows the icon counts as available even when no tray
// reports itself yet, since setup_tray shows the icon for a host that appears later.
bool SystemTrayIcon::check_facility() {
    bool available = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QString platform = QGuiApplication::platformName();
        available = QSystemTrayIcon::isSystemTrayAvailable() || platform == QLatin1String("xcb") ||
                    platform == QLatin1String("windows");
    }
    if (!available)
        logger().warning("系统托盘不可用: 缺少托盘图标功能");
    return available;
}

SystemTrayIcon::SystemTrayIcon(ControllerPort& main_window, bool facility_available, QString resource_folder)
    : main_window_(main_window), facility_available_(facility_available),
      resource_folder_(std::move(resource_folder)) {
    setup_tray();
}

SystemTrayIcon::~SystemTrayIcon() = default;

void SystemTrayIcon::setup_tray() {
    if (!facility_available_) {
        logger().warning("系统托盘需要托盘图标功能和图像功能，未创建托盘图标");
        return;
    }
    try {
        logger().info("开始设置系统托盘...");
        const std::optional<QIcon> image = create_icon_image();
        // Without an image no icon is created, and the menu is never built either.
        if (!image) {
            logger().error("无法创建托盘图标图像");
            return;
        }

        auto menu = std::make_unique<QMenu>();
        // Each entry pairs a label with a member function, and the lambda below calls it through
        // the pointer, so a new entry needs only a row here.
        const std::pair<const char*, void (SystemTrayIcon::*)()> items[] = {
            {"打开设置", &SystemTrayIcon::show_main_window},
            {"隐藏窗口", &SystemTrayIcon::_menu_hide_window},
            {"查看状态", &SystemTrayIcon::_menu_show_status},
            {"立即锁定", &SystemTrayIcon::_menu_lock},
            {"退出程序", &SystemTrayIcon::_menu_quit},
        };
        for (const auto& [text, command] : items) {
            QAction* action = menu->addAction(QString::fromUtf8(text));
            connect(action, &QAction::triggered, this, [this, command = command] { (this->*command)(); });
        }

        // The icon and menu are built in locals and moved into the members only at the end, so a
        // throw in between leaves both members empty.
        auto icon = std::make_unique<QSystemTrayIcon>(*image);
        icon->setToolTip(QStringLiteral("Orlisk控制屏幕保护程序"));
        icon->setContextMenu(menu.get());
        // The menu opens on the context click by itself; every other press counts as a click.
        // Qt reports the second press of a fast pair as DoubleClick: it is a click like the first.
        connect(icon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                        _on_icon_click();
                });
        menu_ = std::move(menu);
        icon_ = std::move(icon);

        // Shown even while no tray host runs: Qt hands the icon to a host that starts later
        // (the usual case at logon) or restarts.
        icon_->show();
        // shown_ lets stop() hide the icon only once.
        shown_ = true;
        logger().info("系统托盘线程启动...");
        logger().info("系统托盘设置完成");
    } catch (const std::exception& e) {
        log_error("系统托盘设置失败: ", e);
    }
}

QImage SystemTrayIcon::draw_icon_image() {
    QImage image(64, 64, QImage::Format_RGB32);
    if (image.isNull())
        throw std::runtime_error("cannot allocate a 64x64 image");
    image.fill(QColor(78, 204, 163));

    // The ellipse's box runs from pixel 10 to pixel 54, both included. Set pixel by pixel (centre
    // inside the ellipse): at this size the rasterizer's rounding would shave a row off one side.
    constexpr int left = 10, right = 54;
    // This gives centre = 32.5 and radius = 22.5. Pixel 10 on row 32 has dx = 10.5 − 32.5 = −22
    // and lies inside, as does pixel 54 with dx = 22, so both edge columns are filled evenly.
    constexpr double centre = (left + right + 1) / 2.0, radius = (right + 1 - left) / 2.0;
    const QRgb dark = qRgb(26, 26, 46);
    for (int y = left; y <= right; ++y)
        for (int x = left; x <= right; ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            if (dx * dx + dy * dy <= radius * radius)
                image.setPixel(x, y, dark);
        }

    QPainter painter(&image);
    QFont font = painter.font();
    // Plain white pixels, as an RGB drawing has them.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(18, 20, 64 - 18, 64 - 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("K"));
    return image;
}

std::optional<QIcon> SystemTrayIcon::create_icon_image() const {
    try {
        // A logo.ico in the resource folder takes precedence, and the drawn image is only the
        // fallback; any exception from either becomes nullopt, which setup_tray logs as no icon.
        const QString logo = QFileInfo(resource_folder_ + QLatin1String("/logo.ico")).absoluteFilePath();
        if (QFileInfo::exists(logo))
            return load_logo(logo);
        return QIcon(QPixmap::fromImage(draw_icon_image()));
    } catch (const std::exception& e) {
        log_error("创建托盘图标失败: ", e);
        return std::nullopt;
    }
}

void SystemTrayIcon::_on_icon_click() {
    try {
        const double now = main_window_.clock().monotonic_seconds();
        // Compared in whole microseconds: readings carry rounding noise far below that, and clicks
        // exactly the threshold apart must stay two single clicks. last_click_time starts at 0,
        // so the first click after start is always a single one.
        const bool completes_double = last_click_time_ > 0 && std::llround((now - last_click_time_) * 1e6) <
                                                                  std::llround(double_click_threshold * 1e6);
        // Updated on every click, double or not, so three quick clicks make two doubles, because
        // the third is measured against the second.
        last_click_time_ = now;
        if (completes_double) {
            logger().info("双击托盘图标");
            show_main_window();
        } else {
            logger().debug("单击托盘图标，显示菜单");
        }
    } catch (const std::exception& e) {
        log_error("处理图标点击失败: ", e);
    }
}

void SystemTrayIcon::post(const char* failure_text, void (SystemTrayIcon::*work)()) {
    try {
        // With Qt::QueuedConnection the call returns at once and the work runs later on this
        // object's thread; false means the call could not be queued, and that is logged with the
        // caller's text.
        if (!QMetaObject::invokeMethod(
                this, [this, work] { (this->*work)(); }, Qt::QueuedConnection))
            throw std::runtime_error("the UI loop did not take the call");
    } catch (const std::exception& e) {
        log_error(failure_text, e);
    }
}

void SystemTrayIcon::show_main_window() {
    logger().info("显示主窗口...");
    post("显示窗口失败: ", &SystemTrayIcon::_show_main_window_internal);
}

void SystemTrayIcon::_menu_hide_window() {
    post("隐藏窗口失败: ", &SystemTrayIcon::_menu_hide_window_internal);
}

void SystemTrayIcon::_menu_show_status() {
    post("显示状态失败: ", &SystemTrayIcon::_menu_show_status_internal);
}

void SystemTrayIcon::_menu_lock() {
    post("立即锁定失败: ", &SystemTrayIcon::_menu_lock_internal);
}

void SystemTrayIcon::_menu_quit() {
    logger().info("从菜单退出程序...");
    post("退出程序失败: ", &SystemTrayIcon::_menu_quit_internal);
}

void SystemTrayIcon::_show_main_window_internal() {
    try {
        // _do_show_main_window is handed to the gate as the action to run, rather than called here
        // directly.
        main_window_.admin_gate(GateUse::OpenSettings, [this] { _do_show_main_window(); });
    } catch (const std::exception& e) {
        log_error("显示窗口内部错误: ", e);
    }
}

void SystemTrayIcon::_menu_hide_window_internal() {
    try {
        main_window_.hide_root();
        logger().info("主窗口已隐藏");
    } catch (const std::exception& e) {
        log_error("隐藏窗口内部错误: ", e);
    }
}

void SystemTrayIcon::_menu_show_status_internal() {
    try {
        // The schedule alone, not whether a lock screen is open or a temporary unlock runs.
        const bool locked = main_window_.time_checker().is_locked_time();
        main_window_.dialogs().information(QStringLiteral("状态"), locked ? QStringLiteral("当前状态: 已锁定")
                                                                          : QStringLiteral("当前状态: 可用"));
    } catch (const std::exception& e) {
        log_error("显示状态内部错误: ", e);
    }
}

void SystemTrayIcon::_menu_lock_internal() {
    try {
        main_window_.immediate_lock(true);
    } catch (const std::exception& e) {
        log_error("立即锁定内部错误: ", e);
    }
}

void SystemTrayIcon::_menu_quit_internal() {
    try {
        // Quitting from the tray passes the same gate, with do_exit as its action.
        main_window_.admin_gate(GateUse::QuitFromTray, [this] { do_exit(); });
    } catch (const std::exception& e) {
        log_error("退出程序出错: ", e);
    }
}

void SystemTrayIcon::_do_show_main_window() {
    try {
        // Restores, raises, focuses and logs "主窗口已显示".
        main_window_.show_settings_window();
    } catch (const std::exception& e) {
        log_error("显示窗口内部错误: ", e);
    }
}

void SystemTrayIcon::do_exit() {
    try {
        if (icon_)
            stop();
        main_window_.safe_exit();
    } catch (const std::exception& e) {
        log_error("执行退出出错: ", e);
        // If hiding the icon or the first safe_exit throws, safe_exit is attempted once more here,
        // so a tray failure does not stop the exit.
        try {
            main_window_.safe_exit();
        } catch (const std::exception& again) {
            log_error("执行退出出错: ", again);
        }
    }
}

void SystemTrayIcon::stop() {
    // Returns when the icon is missing or already hidden, so repeated calls, and calls after a
    // failed setup, do nothing.
    if (!icon_ || !shown_)
        return;
    icon_->hide();
    shown_ = false;
    logger().info("系统托盘线程结束");
}

} // namespace korvane
