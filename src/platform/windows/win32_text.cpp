/*
 * Converts between UTF-16 and UTF-8 in two passes: a first call with no buffer returns the needed
 * size, and a second fills a string of exactly that size. Lengths are passed explicitly, so no
 * terminator is added and embedded NULs carry over.
 */
#include "platform/windows/win32_text.h"

#include "platform/windows/win32_api.h"

#include <climits>
#include <stdexcept>

namespace korvane::win32 {

std::string to_utf8(std::wstring_view text) {
    // Answered early because a zero size from the size query counts as failure below.
    if (text.empty())
        return {};
    if (text.size() > INT_MAX)
        throw std::length_error("text too long to convert");
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        throw std::runtime_error("cannot convert text to UTF-8");
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring to_wide(std::string_view text) {
    if (text.empty())
        return {};
    if (text.size() > INT_MAX)
        throw std::length_error("text too long to convert");
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0)
        throw std::runtime_error("cannot convert text from UTF-8");
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
    return result;
}

} // namespace korvane::win32
