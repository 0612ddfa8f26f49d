#pragma once

#include <string>
#include <vector>

namespace korvane::test {

// Reads the records that the log file received after this object was made, as
// "LEVEL - message" (the time stamp and logger name cut off, checked for form on the way).
class LogCapture {
public:
    LogCapture();
    std::vector<std::string> records() const;
    // The file's lines as written.
    std::vector<std::string> raw_lines() const;
    bool contains(const std::string& record) const;

private:
    long long start_offset_ = 0;
};

} // namespace korvane::test
