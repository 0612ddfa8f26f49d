#include "platform/linux/linux_system_info.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

QByteArray read_line(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine().trimmed();
}

std::uint64_t parse_mac(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 6)
        return 0;
    std::uint64_t value = 0;
    for (const QByteArray& part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        if (!ok || byte > 0xff)
            return 0;
        value = (value << 8) | byte;
    }
    return value;
}

} // namespace

LinuxSystemInfo::LinuxSystemInfo(QString net_class_folder) : net_class_folder_(std::move(net_class_folder)) {}

std::string LinuxSystemInfo::login_name() const {
    // The password database, not $USER: an environment variable must not change the keys.
    errno = 0;
    const passwd* entry = getpwuid(geteuid());
    if (!entry || !entry->pw_name)
        throw std::runtime_error(std::string("cannot look up the login name: ") +
                                 (errno ? std::strerror(errno) : "no such user"));
    return entry->pw_name;
}

// The machine is named by the permanent address of its first physical network interface, in
// name order. Virtual interfaces (docker, veth, bridges, VPN tunnels) live under
// /sys/devices/virtual and come and go; addresses that are random or set by software
// (addr_assign_type other than 0) change between boots. Both are passed over.
std::uint64_t LinuxSystemInfo::hardware_address() const {
    QDir dir(net_class_folder_);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    for (const QString& name : names) {
        const QString base = dir.filePath(name);
        const QString device = QFileInfo(base).canonicalFilePath();
        if (device.isEmpty() || device.contains(QLatin1String("/devices/virtual/")))
            continue;
        if (!QFileInfo::exists(base + QLatin1String("/device")))
            continue;
        if (read_line(base + QLatin1String("/addr_assign_type")) != "0")
            continue;
        if (const std::uint64_t mac = parse_mac(read_line(base + QLatin1String("/address"))))
            return mac;
    }
    return 0;
}

std::string LinuxSystemInfo::machine_identifier() const {
    const std::uint64_t mac = hardware_address();
    if (mac == 0)
        throw std::runtime_error("no physical network interface with a permanent hardware address");
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((mac >> (8 * (7 - i))) & 0xff);
    return QCryptographicHash::hash(QByteArray(bytes, 8), QCryptographicHash::Md5).toHex().toStdString();
}

} // namespace korvane
