#pragma once

#include <cstdint>

namespace korvane {

class ProcessProbe {
public:
    virtual ~ProcessProbe() = default;
    virtual std::int64_t current_pid() const = 0;
    // True when some process with this ID exists. Throws std::out_of_range for a number that the
    // platform does not accept as a process ID.
    virtual bool is_process_running(std::int64_t pid) const = 0;
};

} // namespace korvane
