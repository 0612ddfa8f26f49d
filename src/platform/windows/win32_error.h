#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvane::win32 {

// A failed Win32 call: what we tried, the system's own description and its error code.
class Win32Error final : public std::runtime_error {
public:
    Win32Error(const std::string& action, std::uint32_t code);
    std::uint32_t code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

// The system's description of an error code (or of an HRESULT), in UTF-8.
std::string error_description(std::uint32_t code);

} // namespace korvane::win32
