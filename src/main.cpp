#include "app_main.h"
#include "clock.h"
#include "config/config_manager.h"
#include "config/crypto.h"
#include "hotkey_manager.h"
#include "logger.h"
#include "main_window/dialogs.h"
#include "main_window/main_window.h"
#include "main_window/tabs/tab_widgets.h"
#include "platform/platform.h"
#include "process_protector.h"
#include "single_instance.h"
#include "system_tray.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace korvane;
    // The settings file's key is most of what a start costs: have it derived on another core while
    // the UI toolkit starts. The store takes it when the controller builds it.
    const auto file_key = ConfigManager::prefetch_file_key(*make_system_info());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    Platform platform = make_platform();
    try {
        Logger::setup(platform.folders->log_folder().toStdString());
    } catch (const std::exception& e) {
        // Nothing can be logged without the log; say why on the console and stop.
        std::fprintf(stderr, "Korvane: cannot set up the log: %s\n", e.what());
        return 1;
    }

    // Optional facilities, checked once, in this order; each missing one is said once.
    if (!platform.hotkey_facility)
        logger().warning(hotkey_facility_missing_warning);
    StartupFacilities facilities;
    facilities.tray = SystemTrayIcon::check_facility();
    facilities.process_info = ProcessProtector::check_facility(platform.process_probe.get());

    SystemClock clock;
    QtDialogs dialogs;
    const QString resource_folder = platform.folders->resource_folder();
    SingleInstance guard(resource_folder, *platform.process_probe, clock);
    QPointer<MainWindow> controller;
    install_termination_handler([&controller] {
        if (controller)
            controller->safe_exit();
        else
            QApplication::quit();
    });
    // Most of the key derivation is still under way here: load the settings window's fonts now
    // rather than wait for the key first and load them after.
    preload_settings_fonts();
    return app_main(guard, [&] {
        auto made = std::make_unique<MainWindow>(platform, clock, dialogs, resource_folder, facilities);
        controller = made.get();
        return made;
    });
}
