/*
 * Holds one temporary HOME for the whole test program. prepare_test_environment must run before
 * test_home or make_temp_folder, because both dereference it.
 */
#include "support/test_environment.h"

#include "logger.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace korvane::test {
namespace {
// Lives until static destruction, so the folder and the log stay in place for every test.
std::unique_ptr<QTemporaryDir> home_dir;
}

void prepare_test_environment() {
    home_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvane-test-XXXXXX"));
    const QByteArray home = home_dir->path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    Logger::setup((home_dir->path() + QStringLiteral("/.korvane/logs")).toStdString(), LogLevel::Info);
}

QString test_home() { return home_dir->path(); }

QString make_temp_folder(const QString& name_hint) {
    const QString path = home_dir->path() + QStringLiteral("/tmp/") + name_hint + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}

} // namespace korvane::test
