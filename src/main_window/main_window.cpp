#include "main_window/main_window.h"

#include "clock.h"
#include "config/config_manager.h"
#include "logger.h"
#include "platform/platform.h"

#include <QApplication>

namespace korvane {

MainWindow::MainWindow(Platform& platform, const Clock& clock) : platform_(platform), clock_(clock) {
    config_manager_ =
        std::make_unique<ConfigManager>(platform_.folders->settings_folder(), *platform_.system_info);
    logger().info("主窗口初始化完成");
}

MainWindow::~MainWindow() = default;

void MainWindow::run() { QApplication::exec(); }

void MainWindow::safe_exit() { QApplication::quit(); }

} // namespace korvane
