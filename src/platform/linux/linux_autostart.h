#pragma once

#include "platform/autostart_registry.h"

#include <QString>

namespace korvane {

// Start at logon through the XDG autostart folder: one desktop entry, Korvane.desktop.
class LinuxAutostart final : public AutostartRegistry {
public:
    // An empty folder means $XDG_CONFIG_HOME/autostart (~/.config/autostart), looked up at each
    // call so the environment of the moment counts.
    explicit LinuxAutostart(QString autostart_folder = {});

    QString write_entry(const QString& program_path) override;
    bool remove_entry() override;

    QString entry_file() const;
    // The Exec value that starts `program_path`: one quoted argument, escaped as desktop entries
    // require, so spaces, quotes, '$', '%' and backslashes in the path survive.
    static QString exec_value(const QString& program_path);

private:
    QString autostart_folder_;
};

} // namespace korvane
