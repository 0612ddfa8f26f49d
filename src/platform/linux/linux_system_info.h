/*
 * Declares the Linux system information, which reads network interfaces from a configurable
 * folder.
 */
#pragma once

#include "platform/system_info.h"

#include <QString>

namespace korvane {

class LinuxSystemInfo final : public SystemInfo {
public:
    // By default it reads live sysfs; another folder is read in its place.
    explicit LinuxSystemInfo(QString net_class_folder = QStringLiteral("/sys/class/net"));
    std::string login_name() const override;
    std::string machine_identifier() const override;
    std::uint64_t hardware_address() const override;

private:
    QString net_class_folder_;
};

} // namespace korvane
