#pragma once

#include <exception>
#include <memory>
#include <string>

namespace spdlog {
class logger;
}

namespace korvane {

enum class LogLevel { Debug, Info, Warning, Error, Critical };

// The one log of the process: the logger "Korvane" with a daily file sink (DEBUG) and a
// standard-error sink (INFO). Thread-safe; every record reaches each sink whole.
class Logger final {
public:
    // The first call sets the log up in `log_folder` (creating it and opening the day's file);
    // later calls return the same instance and change nothing.
    static Logger& setup(const std::string& log_folder, LogLevel threshold = LogLevel::Info);
    // The instance made by setup(); throws std::logic_error before it.
    static Logger& instance();

    void debug(const std::string& message);
    void info(const std::string& message);
    void warning(const std::string& message);
    void error(const std::string& message);
    void critical(const std::string& message);
    // A critical record followed by the details of the error being handled.
    void critical(const std::string& message, std::exception_ptr error);

    // Full path of the file this process writes to.
    const std::string& file_path() const { return file_path_; }
    void flush();

private:
    Logger(const std::string& log_folder, LogLevel threshold);
    std::shared_ptr<spdlog::logger> logger_;
    std::string file_path_;
};

inline Logger& logger() { return Logger::instance(); }

} // namespace korvane
