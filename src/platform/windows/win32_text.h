#pragma once

#include <string>
#include <string_view>

namespace korvane::win32 {

// Win32 speaks UTF-16; the rest of the program speaks UTF-8.
std::string to_utf8(std::wstring_view text);
std::wstring to_wide(std::string_view text);

} // namespace korvane::win32
