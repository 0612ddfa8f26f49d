#pragma once

#include <QString>

namespace korvane {

// Where the program keeps its files. Every folder follows the platform's per-user conventions
// (and so the environment variables those conventions read).
class AppFolders {
public:
    virtual ~AppFolders() = default;
    // Folder of the daily log files.
    virtual QString log_folder() const = 0;
    // Folder of the settings file.
    virtual QString settings_folder() const = 0;
    // The program's own files: logo.ico and the single-instance file.
    virtual QString resource_folder() const = 0;
};

} // namespace korvane
