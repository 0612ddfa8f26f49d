#include "platform/windows/win32_autostart.h"

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_registry.h"

#include <utility>

namespace korvane::win32 {

AutostartRegistry::AutostartRegistry(HKEY root, std::wstring key_path)
    : root_(root), key_path_(std::move(key_path)) {}

std::wstring AutostartRegistry::enable(const std::wstring& exe_path) const {
    // Quoted, so that a path with spaces is one program and not a program with arguments.
    const std::wstring command = L"\"" + exe_path + L"\"";
    RegistryKey::open(root_, key_path_, KEY_SET_VALUE).write_string(autostart_value_name, command);
    return command;
}

AutostartRegistry::Removal AutostartRegistry::disable() const {
    try {
        // KEY_SET_VALUE is also the right that deleting a value needs.
        const RegistryKey key = RegistryKey::open(root_, key_path_, KEY_SET_VALUE);
        return key.delete_value(autostart_value_name) ? Removal::removed : Removal::was_absent;
    } catch (const Win32Error& e) {
        if (e.code() == ERROR_FILE_NOT_FOUND)
            return Removal::was_absent;
        throw;
    }
}

} // namespace korvane::win32
