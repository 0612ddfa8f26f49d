#include "platform/linux/linux_autostart.h"
#include "platform/qt_command_runner.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/x11_hotkey_facility.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace korvane {
namespace {

class LinuxProcessProbe final : public ProcessProbe {
public:
    std::int64_t current_pid() const override { return ::getpid(); }
    bool is_process_running(std::int64_t pid) const override {
        // 0 and negative numbers name process groups for kill(), not processes.
        if (pid <= 0 || pid > INT_MAX)
            throw std::out_of_range("PID " + std::to_string(pid) + " is out of range");
        return ::kill(static_cast<pid_t>(pid), 0) == 0;
    }
};

class LinuxAppFolders final : public AppFolders {
public:
    QString log_folder() const override { return QDir::homePath() + QLatin1String("/.korvane/logs"); }
    QString settings_folder() const override {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QLatin1String("/Korvane");
    }
    QString resource_folder() const override {
        return QCoreApplication::applicationDirPath() + QLatin1String("/resources");
    }
};

int signal_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &byte, 1);
}

} // namespace

Platform make_platform() {
    Platform platform;
    platform.system_info = std::make_unique<LinuxSystemInfo>();
    platform.process_probe = std::make_unique<LinuxProcessProbe>();
    platform.folders = std::make_unique<LinuxAppFolders>();
    platform.command_runner = std::make_unique<QtCommandRunner>();
    platform.hotkey_facility = X11HotkeyFacility::open();
    platform.autostart = std::make_unique<LinuxAutostart>();
    return platform;
}

void install_termination_handler(std::function<void()> on_terminate) {
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    // The handler only writes a byte; the UI thread reads it and runs the orderly end.
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [on_terminate = std::move(on_terminate)] {
        char buffer[16];
        while (::read(signal_pipe[0], buffer, sizeof buffer) > 0) {
        }
        on_terminate();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace korvane
