#pragma once

#include <QString>
#include <optional>

namespace korvane {

class AutostartRegistry;

// Makes the system start the program when the current user logs on, or stops it from doing so.
// Holds no state: the stored setting lives in the settings store, and the registration is never
// read back.
class AutoStarter final {
public:
    static constexpr const char* REGISTRY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char* REGISTRY_KEY_NAME = "Korvane";

    // `registry` is the platform's mechanism, not owned; null on a system that has none, where
    // every call fails. An empty `program_path` means the running executable.
    explicit AutoStarter(AutostartRegistry* registry, QString program_path = {});

    // Writes (true) or removes (false) the registration; `exe_path` replaces the program's own
    // path. True when done, or when there was nothing to remove; false on any failure (logged).
    bool set_autostart(bool enabled, const std::optional<QString>& exe_path = std::nullopt);

private:
    AutostartRegistry* registry_;
    QString program_path_;
};

} // namespace korvane
