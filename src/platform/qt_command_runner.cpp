/*
 * Runs a program to its end with QProcess and answers its exit code, waiting without a time limit;
 * a program that cannot be started throws std::runtime_error carrying Qt's reason.
 */
#include "platform/qt_command_runner.h"

#include <QProcess>
#include <stdexcept>

namespace korvane {

int QtCommandRunner::run_and_wait(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(-1))
        throw std::runtime_error(process.errorString().toStdString());
    process.waitForFinished(-1);
    return process.exitCode();
}

} // namespace korvane
