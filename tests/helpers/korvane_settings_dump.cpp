// Prints the settings document as this user on this machine reads it (the program's own store
// and keys); end-to-end tests read what the program wrote through it.
#include "config/config_manager.h"
#include "config/json_text.h"
#include "logger.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir logs;
    korvane::Logger::setup(logs.path().toStdString());
    korvane::Platform platform = korvane::make_platform();
    korvane::ConfigManager store(platform.folders->settings_folder(), *platform.system_info);
    std::cout << korvane::to_settings_text(store.document()) << std::endl;
    return 0;
}
