#pragma once

#include <cstdint>
#include <string>

namespace korvane::win32 {

// Login name of the user running the program (GetUserNameW), in UTF-8. Throws Win32Error.
std::string login_name();

// MachineGuid of HKLM\SOFTWARE\Microsoft\Cryptography, as stored. Throws when it cannot be read.
std::string machine_guid();

// The 48-bit address of the machine's first physical Ethernet or Wi-Fi adapter by interface
// index; 0 when there is none or the adapters cannot be listed. Never throws.
std::uint64_t hardware_address() noexcept;

} // namespace korvane::win32
