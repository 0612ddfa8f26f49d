/*
 * Sets up a single process-wide spdlog logger that writes to a dated file in a given folder and to
 * stderr. Lines carry a local time stamp and an upper-case level name written by a custom flag.
 * setup() builds the logger once; instance() throws until setup() has run. Every logging method
 * forwards to the spdlog logger. critical() can also append a description of an exception.
 */
#include "logger.h"

#include <QDate>
#include <QDir>
#include <cxxabi.h>
#include <mutex>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <stdexcept>

namespace korvane {
namespace {

// spdlog's own level names are "warning"/"critical" in lower case, and Debian's compiled
// library ignores SPDLOG_LEVEL_NAMES, so the level field is written by our own flag.
class LevelNameFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // The array is indexed by spdlog's level value, from trace at 0 to off at 6. For example,
        // warn is 3, which gives "WARNING".
        static constexpr std::string_view names[] = {"TRACE", "DEBUG",    "INFO", "WARNING",
                                                     "ERROR", "CRITICAL", "OFF"};
        const auto name = names[static_cast<int>(msg.level)];
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelNameFlag>();
    }
};

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return spdlog::level::debug;
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    case LogLevel::Critical:
        return spdlog::level::critical;
    }
    // A value that matches no case falls back to info.
    return spdlog::level::info;
}

#ifdef _WIN32
constexpr const char* line_end = "\r\n";
#else
constexpr const char* line_end = "\n";
#endif

std::string current_exception_type() {
    std::string type = "unknown exception";
    if (auto* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
        // A failed demangle (non-zero status or null result) falls back to the raw mangled name.
        // std::free accepts the null pointer in that case.
        type = status == 0 && demangled ? demangled : info->name();
        std::free(demangled);
    }
    return type;
}

std::string describe(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        // The exception is rethrown so it becomes current: its type can only be read inside a
        // catch block, and a second rethrow tests whether it is a std::exception. For example,
        // std::runtime_error("disk") gives "std::runtime_error: disk".
        std::rethrow_exception(error);
    } catch (...) {
        const std::string type = current_exception_type();
        try {
            throw;
        } catch (const std::exception& e) {
            return type + ": " + e.what();
        } catch (...) {
            return type;
        }
    }
}

Logger* the_instance = nullptr;
std::once_flag setup_once;

} // namespace

Logger::Logger(const std::string& log_folder, LogLevel threshold) {
    const QString folder = QString::fromStdString(log_folder);
    // If the folder cannot be created, the constructor throws, and setup() passes the exception on
    // to its caller.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the log folder " + log_folder);
    const QString name =
        QStringLiteral("korvane_%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    file_path_ = QDir(folder).filePath(name).toStdString();

    // The file is opened for appending (truncate is false), so a second start on the same day adds
    // to that day's file.
    auto file_sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file_path_, false);
    file_sink->set_level(spdlog::level::debug);
    auto console_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    // The file keeps debug records, while the console shows info and above. The logger's threshold
    // filters before both.
    console_sink->set_level(spdlog::level::info);

    // Not registered globally: records of "Korvane" reach these two sinks and nothing else.
    logger_ = std::make_shared<spdlog::logger>("Korvane", spdlog::sinks_init_list{file_sink, console_sink});
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, line_end);
    formatter->add_flag<LevelNameFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S - %n - %* - %v");
    logger_->set_formatter(std::move(formatter));
    logger_->set_level(to_spdlog(threshold));
    // Every record is on disk at once: the log must tell what happened before a crash or a kill.
    logger_->flush_on(spdlog::level::trace);
}

Logger& Logger::setup(const std::string& log_folder, LogLevel threshold) {
    // Later calls return the same logger and ignore their arguments. If construction throws,
    // call_once does not count the call as done, so the next setup() tries again.
    std::call_once(setup_once, [&] {
        static Logger instance(log_folder, threshold);
        the_instance = &instance;
    });
    return *the_instance;
}

Logger& Logger::instance() {
    if (!the_instance)
        throw std::logic_error("Logger::setup() has not run");
    return *the_instance;
}

void Logger::debug(const std::string& message) { logger_->debug(message); }
void Logger::info(const std::string& message) { logger_->info(message); }
void Logger::warning(const std::string& message) { logger_->warn(message); }
void Logger::error(const std::string& message) { logger_->error(message); }
void Logger::critical(const std::string& message) { logger_->critical(message); }

void Logger::critical(const std::string& message, std::exception_ptr error) {
    const std::string details = describe(error);
    // Without an exception, only the message is written. With one, its description goes on the
    // next line.
    logger_->critical(details.empty() ? message : message + line_end + "Error details: " + details);
}

void Logger::flush() { logger_->flush(); }

} // namespace korvane
