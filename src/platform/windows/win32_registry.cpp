/*
 * Owns one Win32 registry key handle as a move-only object that the destructor closes; only open
 * and create make a new one, and each throws Win32Error naming the path in UTF-8 on failure.
 * read_string, write_string and delete_value all work on the held handle and turn error statuses
 * into exceptions, except that delete_value answers false for a missing value.
 */
#include "platform/windows/win32_registry.h"

#include "platform/windows/win32_error.h"
#include "platform/windows/win32_text.h"

#include <stdexcept>
#include <utility>

namespace korvane::win32 {

RegistryKey RegistryKey::open(HKEY root, const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, access, &key);
    if (status != ERROR_SUCCESS)
        throw Win32Error("cannot open registry key " + to_utf8(path), static_cast<DWORD>(status));
    return RegistryKey(key);
}

RegistryKey RegistryKey::create(HKEY root, const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    // The disposition output is not asked for, so the caller cannot tell a new key from an
    // existing one; REG_OPTION_NON_VOLATILE keeps the key across restarts.
    const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                           nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        throw Win32Error("cannot create registry key " + to_utf8(path), static_cast<DWORD>(status));
    return RegistryKey(key);
}

// The source is left null so that its destructor does not close the handle now owned here.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed before taking over, and the self-move test keeps a key
        // from closing its own handle.
        if (key_)
            RegCloseKey(key_);
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

RegistryKey::~RegistryKey() {
    if (key_)
        RegCloseKey(key_);
}

std::wstring RegistryKey::read_string(const std::wstring& name) const {
    const std::string what = "cannot read registry value " + to_utf8(name);
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            throw Win32Error(what, static_cast<DWORD>(status));
        if (type != REG_SZ)
            throw std::runtime_error(what + ": the value is not a string");
        // One spare unit: the stored data need not end in a NUL, nor have an even size.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        // Example: 11 stored bytes give 5 + 1 = 6 units, so 12 bytes are offered.
        DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status =
            RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got);
        if (status == ERROR_MORE_DATA)
            continue; // it grew in between
        if (status != ERROR_SUCCESS)
            throw Win32Error(what, static_cast<DWORD>(status));
        if (type != REG_SZ)
            throw std::runtime_error(what + ": the value is not a string");
        // got is the byte count actually written: "ab" stored with its NUL as 6 bytes becomes 3
        // units, and the cut at the first NUL leaves "ab".
        text.resize(got / sizeof(wchar_t));
        if (const auto end = text.find(L'\0'); end != std::wstring::npos)
            text.resize(end);
        return text;
    }
}

void RegistryKey::write_string(const std::wstring& name, const std::wstring& text) const {
    // The size counts the terminating NUL, so "abc" is stored as 8 bytes.
    const auto size = (text.size() + 1) * sizeof(wchar_t);
    if (size > MAXDWORD)
        throw std::length_error("registry text too long");
    const LSTATUS status = RegSetValueExW(
        key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(size));
    if (status != ERROR_SUCCESS)
        throw Win32Error("cannot write registry value " + to_utf8(name), static_cast<DWORD>(status));
}

bool RegistryKey::delete_value(const std::wstring& name) const {
    const LSTATUS status = RegDeleteValueW(key_, name.c_str());
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        throw Win32Error("cannot delete registry value " + to_utf8(name), static_cast<DWORD>(status));
    return true;
}

} // namespace korvane::win32
