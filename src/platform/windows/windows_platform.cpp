// The platform interfaces on Windows: thin Qt wrappers around the Win32 layer (win32_*), which
// carries the behaviour and is tested on its own.
#include "platform/platform.h"
#include "platform/qt_command_runner.h"

#include "platform/windows/win32_console.h"
#include "platform/windows/win32_folders.h"
#include "platform/windows/win32_hotkey_facility.h"
#include "platform/windows/win32_process.h"
#include "platform/windows/win32_system_info.h"
#include "platform/windows/windows_autostart.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace korvane {
namespace {

class WindowsSystemInfo final : public SystemInfo {
public:
    std::string login_name() const override { return win32::login_name(); }
    std::string machine_identifier() const override { return win32::machine_guid(); }
    std::uint64_t hardware_address() const override { return win32::hardware_address(); }
};

class WindowsProcessProbe final : public ProcessProbe {
public:
    std::int64_t current_pid() const override { return win32::current_pid(); }
    bool is_process_running(std::int64_t pid) const override { return win32::is_process_running(pid); }
};

class WindowsAppFolders final : public AppFolders {
public:
    QString log_folder() const override { return QString::fromStdWString(win32::log_folder()); }
    QString settings_folder() const override { return QString::fromStdWString(win32::settings_folder()); }
    QString resource_folder() const override { return QString::fromStdWString(win32::resource_folder()); }
};

// Never destroyed: the system may call it on its own thread until the process is gone.
win32::ConsoleCtrlHandler* console_handler = nullptr;

} // namespace

std::unique_ptr<SystemInfo> make_system_info() { return std::make_unique<WindowsSystemInfo>(); }

Platform make_platform() {
    Platform platform;
    platform.system_info = make_system_info();
    platform.process_probe = std::make_unique<WindowsProcessProbe>();
    platform.folders = std::make_unique<WindowsAppFolders>();
    platform.command_runner = std::make_unique<QtCommandRunner>();
    try {
        platform.hotkey_facility = std::make_unique<win32::WindowsHotkeyFacility>();
    } catch (const std::exception&) {
        // No thread for the hotkeys: the facility is missing, which the hotkey manager reports.
    }
    platform.autostart = make_windows_autostart();
    return platform;
}

void install_termination_handler(std::function<void()> on_terminate) {
    console_handler = new win32::ConsoleCtrlHandler(
        [on_terminate = std::move(on_terminate)] {
            // Looked up at each event: after main() has returned there is no application left.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [on_terminate] { on_terminate(); }, Qt::QueuedConnection);
        },
        // Below the 5 seconds after which the system ends a closing console's process anyway.
        std::chrono::seconds(4));
    console_handler->install();
    // main() has returned and the lock file is gone by the time exit handlers run: a waiting
    // close event may let the system end the process.
    std::atexit([] { console_handler->clean_up_finished(); });
}

} // namespace korvane
