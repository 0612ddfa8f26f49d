/*
 * Names the program's folders on Windows: logs under %APPDATA%, settings under the LocalAppData
 * known folder, and resources beside the executable. The two calls that fill a caller's buffer are
 * retried with a larger buffer until the answer fits.
 */
#include "platform/windows/win32_folders.h"

#include "platform/windows/win32_api.h"
#include "platform/windows/win32_error.h"

#include <knownfolders.h>
#include <optional>
#include <shlobj.h>

namespace korvane::win32 {
namespace {

std::optional<std::wstring> environment_variable(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return std::nullopt; // not set, or empty: both leave the working folder
        // When the value fits, the answer is its length without the NUL. A 300-character value
        // first answers 301 for the 256-character buffer, then 300 on the second pass.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // the answer was the size needed, NUL included
    }
}

} // namespace

std::wstring log_folder() {
    return environment_variable(L"APPDATA").value_or(L".") + L"\\Korvane\\logs";
}

std::wstring settings_folder() {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path);
    if (FAILED(result)) {
        // The caller must free the buffer even when the call fails.
        CoTaskMemFree(path);
        throw Win32Error("cannot locate the local application-data folder", static_cast<DWORD>(result));
    }
    std::wstring folder(path);
    CoTaskMemFree(path);
    return folder + L"\\Korvane\\Korvane";
}

std::wstring program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            const DWORD error = GetLastError();
            throw Win32Error("cannot get the program's path", error);
        }
        // A truncated path fills the whole buffer. Doubling from MAX_PATH goes 260, 520 and so on
        // up to 33280, and a path that is still cut at that size throws.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // Truncated: long paths reach 32767 characters.
        if (path.size() >= 32768)
            throw Win32Error("cannot get the program's path", ERROR_INSUFFICIENT_BUFFER);
        path.resize(path.size() * 2);
    }
}

std::wstring resource_folder() {
    const std::wstring path = program_path();
    const auto slash = path.find_last_of(L"\\/");
    // A bare file name with no separator falls back to the working folder, giving .\resources.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
    return folder + L"\\resources";
}

} // namespace korvane::win32
