#pragma once

#include <QDateTime>
#include <optional>

namespace korvane {

class Clock;
class ConfigManager;

// Measures one usage session at a time and credits its minutes to the date on which it started,
// in the usage statistics of the settings store. The state lives in memory only: a session still
// running when the process dies without the shutdown sequence is not recorded.
class UsageTracker final {
public:
    UsageTracker(ConfigManager& config_manager, const Clock& clock);

    // Starts a session now. A session already running is credited first, so no used time is lost.
    void start_tracking();
    // Credits and ends the running session and answers its minutes; without a session answers 0
    // and leaves the settings file untouched.
    double stop_tracking();
    // Credits the running session so far and goes on measuring from now, so a crash loses at most
    // the time since the last checkpoint. Answers the credited minutes, or 0 without a session.
    double checkpoint();

    bool is_tracking() const { return is_tracking_; }
    const std::optional<QDateTime>& start_time() const { return start_time_; }

private:
    // Credits start..now to the start's date and answers the minutes.
    double _credit(const QDateTime& now);

    ConfigManager& config_manager_;
    const Clock& clock_;
    std::optional<QDateTime> start_time_;
    bool is_tracking_ = false;
};

} // namespace korvane
