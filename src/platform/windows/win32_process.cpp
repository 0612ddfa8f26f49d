#include "platform/windows/win32_process.h"

#include "platform/windows/win32_api.h"

#include <stdexcept>
#include <string>

namespace korvane::win32 {

std::int64_t current_pid() noexcept {
    return GetCurrentProcessId();
}

bool is_process_running(std::int64_t pid) {
    if (pid < 1 || pid > 0xFFFFFFFFll)
        throw std::out_of_range("PID " + std::to_string(pid) + " is out of range");
    // The least right there is: it is granted for nearly every process, elevated ones included.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    CloseHandle(process);
    return true;
}

} // namespace korvane::win32
