#pragma once

#include <QString>

namespace korvane {

// The system's way of starting a program when the user logs on: the current user's Run key on
// Windows, an XDG autostart entry elsewhere. Holds one registration, the program's own.
class AutostartRegistry {
public:
    virtual ~AutostartRegistry() = default;
    // Registers the program at `program_path` to start at logon, replacing an earlier registration,
    // and answers the command line as registered. Throws std::runtime_error with the system's
    // description when the registration cannot be written.
    virtual QString write_entry(const QString& program_path) = 0;
    // Removes the registration; answers false when there was none. Throws std::runtime_error
    // when an existing registration cannot be removed.
    virtual bool remove_entry() = 0;
};

} // namespace korvane
