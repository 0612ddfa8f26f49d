#pragma once

#include "platform/app_folders.h"
#include "platform/autostart_registry.h"
#include "platform/command_runner.h"
#include "platform/hotkey_facility.h"
#include "platform/process_probe.h"
#include "platform/system_info.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvane {

// The current OS's implementations of the platform services.
struct Platform {
    std::unique_ptr<SystemInfo> system_info;
    std::unique_ptr<ProcessProbe> process_probe;
    std::unique_ptr<AppFolders> folders;
    std::unique_ptr<CommandRunner> command_runner;
    // The global keyboard hook; null when the system offers none (no X display on Linux).
    std::unique_ptr<HotkeyFacility> hotkey_facility{};
    // Start at logon; null on a system that has no such mechanism.
    std::unique_ptr<AutostartRegistry> autostart;
};

Platform make_platform();
// The system information alone; needs no Qt application object.
std::unique_ptr<SystemInfo> make_system_info();

// Calls `on_terminate` on the UI thread when the process is asked to end from outside
// (SIGINT, SIGTERM, SIGHUP; a console close on Windows). Needs a running Qt application object.
void install_termination_handler(std::function<void()> on_terminate);

// The system's shutdown program and the arguments that shut the computer down at once.
struct ShutdownCommand {
    QString program;
    QStringList arguments;
};
ShutdownCommand shutdown_command();

} // namespace korvane
