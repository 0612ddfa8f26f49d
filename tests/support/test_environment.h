#pragma once

#include <QString>

namespace korvane::test {

// Points HOME and the XDG folders at a fresh temporary folder and sets the log up there, so
// no test touches the user's own files. Call once, first thing in a test program's main().
void prepare_test_environment();

// The temporary HOME of this test program.
QString test_home();

// A new empty folder below the test HOME.
QString make_temp_folder(const QString& name_hint = QStringLiteral("t"));

} // namespace korvane::test
