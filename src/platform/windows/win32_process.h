#pragma once

#include <cstdint>

namespace korvane::win32 {

std::int64_t current_pid() noexcept;

// True when a process with this ID can be opened for limited query, i.e. exists (a process of
// another user that refuses even that counts as absent). Throws std::out_of_range for a number
// that is no Windows process ID (outside 1..0xFFFFFFFF).
bool is_process_running(std::int64_t pid);

} // namespace korvane::win32
