#pragma once

#include "platform/windows/win32_api.h"

#include <string>

namespace korvane::win32 {

// An open registry key, closed with its owner. Failures throw Win32Error.
class RegistryKey final {
public:
    // Opens an existing key; a missing one fails with ERROR_FILE_NOT_FOUND.
    static RegistryKey open(HKEY root, const std::wstring& path, REGSAM access);
    // Opens the key, creating it and any missing parents first.
    static RegistryKey create(HKEY root, const std::wstring& path, REGSAM access);

    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey();

    // The text of a REG_SZ value, up to its first NUL; any other type is refused.
    std::wstring read_string(const std::wstring& name) const;
    void write_string(const std::wstring& name, const std::wstring& text) const;
    // Answers false when there was no such value.
    bool delete_value(const std::wstring& name) const;

private:
    explicit RegistryKey(HKEY key) : key_(key) {}
    HKEY key_;
};

} // namespace korvane::win32
