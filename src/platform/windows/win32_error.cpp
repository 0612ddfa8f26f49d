/*
 * Builds error messages from Win32 error codes. FormatMessageW supplies the system's text,
 * trailing whitespace is cut off, and the number is always appended, so a message names the code
 * even when the system has no text for it.
 */
#include "platform/windows/win32_error.h"

#include "platform/windows/win32_api.h"
#include "platform/windows/win32_text.h"

#include <cwctype>

namespace korvane::win32 {

std::string error_description(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A length of 0 means no text, and then the code alone makes the message.
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // The system's texts end in a line break.
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    const std::string number = "error " + std::to_string(code);
    // For code 5 this gives "error 5" without text, and "<text> (error 5)" with it.
    return text.empty() ? number : to_utf8(text) + " (" + number + ")";
}

Win32Error::Win32Error(const std::string& action, std::uint32_t code)
    : std::runtime_error(action + ": " + error_description(code)), code_(code) {}

} // namespace korvane::win32
