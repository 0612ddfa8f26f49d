#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

// Starts a program directly (no shell) and waits for it. Tests use a recording fake: no test
// may ever start the real shutdown program.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Answers the exit status; throws std::runtime_error when the program cannot be started.
    virtual int run_and_wait(const QString& program, const QStringList& arguments) = 0;
};

} // namespace korvane
