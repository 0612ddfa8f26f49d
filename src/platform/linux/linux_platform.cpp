#include "platform/linux/linux_autostart.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/x11_hotkey_facility.h"
#include "platform/platform.h"
#include "platform/qt_command_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // The program's resources/ folder when this user may write there (a build tree, or a copy in
    // a folder the user owns). Installed system-wide that folder is read-only and shared by every
    // user, and the single-instance file kept in it would either fail silently or let one user's
    // instance stop another's: such a program gets a per-user folder next to its settings, with
    // a link to the installed logo so that the icon still comes from the package.
    QString resource_folder() const override {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1String("/resources");
        if (::access(QFile::encodeName(beside).constData(), W_OK) == 0)
            return beside;
        const QString own = settings_folder() + QLatin1String("/resources");
        if (!QDir().mkpath(own))
            return beside; // the guard then reports why it cannot write
        const QString logo = own + QLatin1String("/logo.ico");
        const QString installed_logo = beside + QLatin1String("/logo.ico");
        if (QFileInfo(logo).symLinkTarget() != installed_logo) {
            QFile::remove(logo);
            QFile::link(installed_logo, logo);
        }
        return own;
    }
};

int signal_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &byte, 1);
}

} // namespace

std::unique_ptr<SystemInfo> make_system_info() {
    return std::make_unique<LinuxSystemInfo>();
}

Platform make_platform() {
    Platform platform;
    platform.system_info = make_system_info();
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
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [on_terminate = std::move(on_terminate)] {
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
