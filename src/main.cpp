#include "app_main.h"
#include "clock.h"
#include "logger.h"
#include "main_window/main_window.h"
#include "platform/platform.h"
#include "single_instance.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace korvane;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Platform platform = make_platform();
    try {
        Logger::setup(platform.folders->log_folder().toStdString());
    } catch (const std::exception& e) {
        // Nothing can be logged without the log; say why on the console and stop.
        std::fprintf(stderr, "Korvane: cannot set up the log: %s\n", e.what());
        return 1;
    }

    SystemClock clock;
    SingleInstance guard(platform.folders->resource_folder(), *platform.process_probe, clock);
    QPointer<MainWindow> controller;
    install_termination_handler([&controller] {
        if (controller)
            controller->safe_exit();
        else
            QApplication::quit();
    });
    return app_main(guard, [&] {
        auto made = std::make_unique<MainWindow>(platform, clock);
        controller = made.get();
        return made;
    });
}
