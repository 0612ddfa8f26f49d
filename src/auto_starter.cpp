/*
 * Switches logon autostart on or off through the platform registry object and chooses which
 * executable path to register. Every failure comes back as false with a log line rather than as an
 * exception.
 */
#include "auto_starter.h"

#include "logger.h"
#include "platform/autostart_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>
#include <stdexcept>
#include <utility>

namespace korvane {

AutoStarter::AutoStarter(AutostartRegistry* registry, QString program_path)
    : registry_(registry), program_path_(std::move(program_path)) {}

bool AutoStarter::set_autostart(bool enabled, const std::optional<QString>& exe_path) {
    try {
        if (!registry_)
            throw std::runtime_error("this system has no way to start programs at logon");
        if (enabled) {
            // Path order is the caller's exe_path, then the path given at construction, then the
            // running executable with native separators. An explicit empty exe_path also falls
            // through to the executable.
            QString path = exe_path.value_or(program_path_);
            if (path.isEmpty())
                path = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
            // write_entry answers the command it stored, and that command is what gets logged.
            const QString command = registry_->write_entry(path);
            logger().info("开机自启已启用: " + command.toStdString());
        } else if (registry_->remove_entry()) {
            logger().info("开机自启已禁用");
        }
        // Nothing to remove counts as done, and is not worth a line.
        return true;
    } catch (const std::exception& e) {
        logger().error(std::string("设置开机自启失败: ") + e.what());
        return false;
    }
}

} // namespace korvane
