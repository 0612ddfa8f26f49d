#pragma once

#include <string>

namespace korvane::win32 {

// %APPDATA%\Korvane\logs; .\Korvane\logs (under the working folder) when APPDATA is not set.
std::wstring log_folder();

// <LocalAppData known folder>\Korvane\Korvane. Throws Win32Error when the shell cannot name it.
std::wstring settings_folder();

// Full path of the running executable. Throws Win32Error.
std::wstring program_path();

// The "resources" folder beside the executable. Throws Win32Error.
std::wstring resource_folder();

} // namespace korvane::win32
