#pragma once

#include "platform/windows/win32_api.h"

#include <string>

namespace korvane::win32 {

inline constexpr const wchar_t* run_key_path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* autostart_value_name = L"Korvane";

// Start at logon through the value `Korvane` of the current user's Run key. Only that value is
// ever touched. Failures throw (Win32Error).
class AutostartRegistry final {
public:
    enum class Removal { removed, was_absent };

    explicit AutostartRegistry(HKEY root = HKEY_CURRENT_USER, std::wstring key_path = run_key_path);

    // Writes the quoted path as the logon command, replacing any earlier one, and answers the
    // command as written.
    std::wstring enable(const std::wstring& exe_path) const;
    // A value that is not there (or a Run key that is not there) is no failure: logon start is
    // off either way.
    Removal disable() const;

private:
    HKEY root_;
    std::wstring key_path_;
};

} // namespace korvane::win32
