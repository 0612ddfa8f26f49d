#pragma once

#include <QIcon>
#include <QString>

namespace korvane {

// The program's logo read from `path`. An .ico holds six sizes and Qt decodes every one of them
// when it opens the file, which costs more than building the rest of the settings window's frame;
// the settings window, the tray icon and the password dialog all show the logo, so it is read once
// and shared while the file stays the same (same size and modification time). UI thread only.
// Throws std::runtime_error naming the file and the reason when it holds no image Qt can read.
QIcon load_logo(const QString& path);

} // namespace korvane
