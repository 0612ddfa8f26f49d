#pragma once

#include "support/fakes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace korvane::fuzz {

// What every target shares, made once per process: a private temporary folder, the log set up
// inside it (threshold Critical, so the error lines bad input causes cost nothing) and a fixed
// login name and machine identifier, the inputs of the machine-bound keys.
class FuzzEnvironment final {
public:
    static FuzzEnvironment& get();

    const test::FakeSystemInfo& system_info() const { return system_info_; }
    // A fresh folder below the temporary one, created on first use.
    QString folder(const QString& name) const;

private:
    FuzzEnvironment();
    QTemporaryDir root_;
    test::FakeSystemInfo system_info_;
};

} // namespace korvane::fuzz
