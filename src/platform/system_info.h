#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Who and where we run: the inputs of the machine-bound keys.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // Login name of the user running the program; "default" where the platform cannot be asked.
    // Throws std::runtime_error when asking fails.
    virtual std::string login_name() const = 0;
    // The machine identifier text. Throws std::runtime_error when it cannot be looked up.
    virtual std::string machine_identifier() const = 0;
    // The 48-bit hardware address standing for this machine; 0 when there is none. Never throws.
    virtual std::uint64_t hardware_address() const = 0;
};

} // namespace korvane
