/*
 * The CommandRunner that starts programs through Qt's QProcess and waits for them.
 */
#pragma once

#include "platform/command_runner.h"

namespace korvane {

class QtCommandRunner final : public CommandRunner {
public:
    int run_and_wait(const QString& program, const QStringList& arguments) override;
};

} // namespace korvane
