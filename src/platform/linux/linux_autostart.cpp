/*
 * Keeps the program's XDG autostart desktop entry. entry_file resolves the folder at each call,
 * from the constructor's argument or else from the per-user configuration location. write_entry
 * builds the entry text around exec_value's escaped command line, writes it through QSaveFile and
 * answers that Exec value. remove_entry deletes the file when it is there. Every failure surfaces
 * as a std::runtime_error built by failure.
 */
#include "platform/linux/linux_autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>
#include <utility>

namespace korvane {
namespace {

std::runtime_error failure(const QString& what) {
    return std::runtime_error(what.toStdString());
}

} // namespace

LinuxAutostart::LinuxAutostart(QString autostart_folder) : autostart_folder_(std::move(autostart_folder)) {}

QString LinuxAutostart::entry_file() const {
    QString folder = autostart_folder_;
    if (folder.isEmpty()) {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // When no configuration location is found, this throws rather than write the entry to
        // "/autostart" at the filesystem root.
        if (config.isEmpty())
            throw failure(
                QStringLiteral("no per-user configuration folder (HOME and XDG_CONFIG_HOME unset)"));
        folder = config + QLatin1String("/autostart");
    }
    return folder + QLatin1String("/Korvane.desktop");
}

QString LinuxAutostart::exec_value(const QString& program_path) {
    // Quoting rule of the Exec key first, then the string escapes of every desktop entry value,
    // which apply on top (a literal backslash ends up as four).
    QString quoted = QStringLiteral("\"");
    // First pass, worked through: "/opt/a$b" becomes "/opt/a\$b" inside quotes, and "50%" becomes
    // "50%%".
    for (const QChar c : program_path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // '%' starts a field code unless doubled.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';

    QString value;
    // Second pass: every backslash is doubled, including those the first pass added, so "\$"
    // becomes "\\$". Newlines, tabs and carriage returns become escape sequences, which keeps the
    // value on its one line of the entry.
    for (const QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case u'\\':
            value += QLatin1String("\\\\");
            break;
        case u'\n':
            value += QLatin1String("\\n");
            break;
        case u'\t':
            value += QLatin1String("\\t");
            break;
        case u'\r':
            value += QLatin1String("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString LinuxAutostart::write_entry(const QString& program_path) {
    const QString file_name = entry_file();
    const QString folder = QFileInfo(file_name).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // throws.
    if (!QDir().mkpath(folder))
        throw failure(QStringLiteral("cannot create the folder %1").arg(folder));

    const QString exec = exec_value(program_path);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Korvane\n"
                                         "Comment=Orlisk控制屏幕保护程序\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    // Written beside the old entry and renamed over it: a session that starts meanwhile sees
    // either the old entry or the new one, never half of one.
    QSaveFile file(file_name);
    // The old entry stays in place until commit; a throw before that leaves the partial file
    // uncommitted, and QSaveFile discards it.
    if (!file.open(QIODevice::WriteOnly))
        throw failure(QStringLiteral("cannot write %1: %2").arg(file_name, file.errorString()));
    const QByteArray bytes = entry.toUtf8();
    // A short write fails just like a failed commit.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure(QStringLiteral("cannot write %1: %2").arg(file_name, file.errorString()));
    // Answers the escaped Exec value, not the raw path.
    return exec;
}

bool LinuxAutostart::remove_entry() {
    const QString file_name = entry_file();
    QFile file(file_name);
    // A missing file means there is no registration, so this answers false instead of throwing.
    if (!file.exists())
        return false;
    if (!file.remove())
        throw failure(QStringLiteral("cannot remove %1: %2").arg(file_name, file.errorString()));
    return true;
}

} // namespace korvane
