#pragma once

#include "config/config_manager.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>
#include <string>

namespace korvane {

class Clock;

// Answers whether the present moment is locked and when use next starts or stops, from the weekly
// schedule in the settings store. Holds no state of its own: every call reads today's (and maybe
// tomorrow's) list afresh, so a saved schedule applies from the next call, and any number of
// instances (controller, lock screen, watchdog thread) may run side by side.
class TimeChecker final {
public:
    TimeChecker(const ConfigManager& config_manager, const Clock& clock);

    // English name of today's weekday, "Monday" to "Sunday", independent of the system language.
    std::string get_current_day_name() const;

    // "H:M" as hours and minutes (seconds zero). Each number is read leniently: surrounding
    // Unicode white space, one sign, any Unicode decimal digits, single underscores between
    // digits. Anything else, including a value that is not text, logs an error and answers 00:00.
    static QTime parse_time(const Json& value);
    static QTime parse_time(const std::string& time_str);
    static QTime parse_time(const char* time_str) { return parse_time(std::string(time_str)); }

    bool is_locked_time() const;
    // The moment use next becomes allowed today or tomorrow; nothing while use is allowed now,
    // when today has no slot, or when neither day has a later start.
    std::optional<QDateTime> get_next_unlock_time() const;
    // The end of the first slot (in stored order) that covers now; nothing while no slot does.
    std::optional<QDateTime> get_next_lock_time() const;

private:
    static std::string day_name(const QDate& date);
    // The day's list with anything that is not a slot object left out.
    Json slots_of(const QDate& date) const;

    const ConfigManager& config_manager_;
    const Clock& clock_;
};

} // namespace korvane
