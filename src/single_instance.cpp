/*
 * Keeps one instance per resource folder through a .lock file that holds the running process's ID.
 * check_single_instance reads the file and treats two cases as another instance: a PID of a live
 * process, or content without a usable PID that is younger than a minute. Otherwise it rewrites
 * the file with the current PID. cleanup_lock deletes the file whatever it holds, and both methods
 * log failures instead of passing them on.
 */
#include "single_instance.h"

#include "clock.h"
#include "logger.h"
#include "platform/process_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace korvane {
namespace {

// The recorded PID: decimal digits with optional sign, white space around them allowed.
// nullopt for a text that is no decimal integer; throws for one too large to hold.
std::optional<std::int64_t> parse_pid(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // A leading '+' is dropped because from_chars does not accept it, while a '-' is left for
    // from_chars to parse.
    if (*begin == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    // Only digits may follow an optional minus; a lone "-" passes this loop, but from_chars then
    // reports invalid_argument, which gives nullopt.
    for (const char* p = (*begin == '-' ? begin + 1 : begin); p < end; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("PID " + text.toStdString() + " is out of range");
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

SingleInstance::SingleInstance(const QString& resource_folder, const ProcessProbe& probe, const Clock& clock)
    : lock_file_(QDir(resource_folder).filePath(QStringLiteral(".lock"))), probe_(probe), clock_(clock) {}

bool SingleInstance::is_process_running(std::int64_t pid) const { return probe_.is_process_running(pid); }

bool SingleInstance::check_single_instance() const {
    try {
        if (QFileInfo::exists(lock_file_)) {
            std::optional<std::int64_t> pid;
            QFile file(lock_file_);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray content = file.readAll();
                if (file.error() == QFileDevice::NoError)
                    pid = parse_pid(content);
            }
            // A PID that the probe rejects by throwing ends in the catch below, which returns true
            // without writing the lock file.
            if (pid) {
                if (is_process_running(*pid)) {
                    logger().warning("程序已在运行中");
                    return false;
                }
                logger().info("发现残留的锁文件，进程 " + std::to_string(*pid) + " 已不存在，将清理");
            } else {
                // Content without a usable PID may be a file that another instance is still
                // writing, so its age decides: a file modified 30 s ago gives 30000 < 60000 and
                // counts as a running instance.
                const QDateTime modified = QFileInfo(lock_file_).lastModified();
                if (!modified.isValid())
                    throw std::runtime_error("cannot read the modification time of " + lock_file_.toStdString());
                // A time in the future counts as recent.
                if (modified.msecsTo(clock_.now()) < 60 * 1000) {
                    logger().warning("程序已在运行中");
                    return false;
                }
            }
        }
        // QSaveFile writes to a temporary file and replaces the lock only on commit, so a reader
        // never sees half a PID.
        QSaveFile out(lock_file_);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error(out.errorString().toStdString() + ": " + lock_file_.toStdString());
        out.write(QByteArray::number(static_cast<qlonglong>(probe_.current_pid())));
        if (!out.commit())
            throw std::runtime_error(out.errorString().toStdString() + ": " + lock_file_.toStdString());
        return true;
    } catch (const std::exception& e) {
        logger().error(std::string("检查单实例失败: ") + e.what());
        return true;
    }
}

void SingleInstance::cleanup_lock() const {
    try {
        if (!QFileInfo::exists(lock_file_)) {
            logger().debug("锁文件不存在，无需清理");
            return;
        }
        QFile file(lock_file_);
        if (!file.remove())
            throw std::runtime_error(file.errorString().toStdString() + ": " + lock_file_.toStdString());
        logger().info("锁文件已清理");
    } catch (const std::exception& e) {
        logger().error(std::string("清理锁文件失败: ") + e.what());
    }
}

} // namespace korvane
