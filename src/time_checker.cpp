#include "time_checker.h"

#include "clock.h"
#include "logger.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

constexpr const char* day_names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};

// Category Nd only: QChar::digitValue alone also answers for superscripts and other numerals.
bool is_decimal_digit(char32_t c) {
    return QChar::isDigit(c) && QChar::digitValue(c) >= 0;
}

// One piece of "H:M" read as a whole number the lenient way the schedule has always accepted
// (" 08 ", "+8", "０８", "0_8"). Values beyond what any hour or minute could be are clamped, so a
// long run of digits cannot overflow; the range check refuses them anyway.
std::optional<int> read_number(std::u32string_view piece) {
    std::size_t begin = 0;
    std::size_t end = piece.size();
    while (begin < end && QChar::isSpace(piece[begin]))
        ++begin;
    while (end > begin && QChar::isSpace(piece[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (piece[begin] == U'+' || piece[begin] == U'-')) {
        negative = piece[begin] == U'-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    int value = 0;
    bool after_digit = false;
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = piece[i];
        if (c == U'_') {
            // Only a single underscore with a digit on both sides, as in "1_000".
            if (!after_digit || i + 1 == end)
                return std::nullopt;
            after_digit = false;
            continue;
        }
        if (!is_decimal_digit(c))
            return std::nullopt;
        value = std::min(value * 10 + QChar::digitValue(c), 1000);
        after_digit = true;
    }
    return negative ? -value : value;
}

std::optional<QTime> read_time(const std::string& text) {
    const std::u32string code_points = QString::fromStdString(text).toStdU32String();
    const auto colon = code_points.find(U':');
    if (colon == std::u32string::npos || code_points.find(U':', colon + 1) != std::u32string::npos)
        return std::nullopt;
    const std::u32string_view all(code_points);
    const auto hour = read_number(all.substr(0, colon));
    const auto minute = read_number(all.substr(colon + 1));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return QTime(*hour, *minute);
}

QTime slot_time(const Json& slot, const char* key, QTime when_missing) {
    const auto it = slot.find(key);
    return it == slot.end() ? when_missing : TimeChecker::parse_time(*it);
}

// Both ends inclusive; a start after the end means the slot also covers the early hours of the
// same day (its late part reaches midnight, its early part starts there).
bool covers(QTime start, QTime end, QTime at) {
    return start <= end ? (start <= at && at <= end) : (at >= start || at <= end);
}

std::string text(QTime time) {
    return time.toString(QStringLiteral("HH:mm")).toStdString();
}
std::string text(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

} // namespace

TimeChecker::TimeChecker(const ConfigManager& config_manager, const Clock& clock)
    : config_manager_(config_manager), clock_(clock) {
    logger().debug("TimeChecker 已初始化");
}

std::string TimeChecker::day_name(const QDate& date) {
    // An invalid date names no day, so it reads as a day without slots.
    return date.isValid() ? day_names[date.dayOfWeek() - 1] : std::string();
}

std::string TimeChecker::get_current_day_name() const {
    return day_name(clock_.now().date());
}

QTime TimeChecker::parse_time(const std::string& time_str) {
    if (const auto time = read_time(time_str))
        return *time;
    logger().error("解析时间字符串失败: " + time_str);
    return QTime(0, 0);
}

QTime TimeChecker::parse_time(const Json& value) {
    if (value.is_string())
        return parse_time(value.get_ref<const std::string&>());
    logger().error("解析时间字符串失败: " + value.dump(-1, ' ', false, Json::error_handler_t::replace));
    return QTime(0, 0);
}

Json TimeChecker::slots_of(const QDate& date) const {
    Json slots = config_manager_.get_day_schedule(day_name(date));
    // Only the settings window writes slots, and it writes objects; anything else in a hand-edited
    // file is ignored rather than guessed at.
    Json objects = Json::array();
    for (Json& entry : slots)
        if (entry.is_object())
            objects.push_back(std::move(entry));
    return objects;
}

bool TimeChecker::is_locked_time() const {
    const QDateTime now = clock_.now();
    const Json slots = slots_of(now.date());
    if (slots.empty()) {
        logger().debug(day_name(now.date()) + " 没有可用时间段，需要锁定");
        return true;
    }
    const QTime at = now.time();
    const std::string at_text = at.toString(Qt::ISODateWithMs).toStdString();
    for (const Json& slot : slots) {
        const QTime start = slot_time(slot, "start", QTime(0, 0));
        const QTime end = slot_time(slot, "end", QTime(23, 59));
        if (covers(start, end, at)) {
            logger().debug("当前时间 " + at_text + (start <= end ? " 在时间段 " : " 在跨天时间段 ") +
                           text(start) + "-" + text(end) + " 内，不需要锁定");
            return false;
        }
    }
    logger().debug("当前时间 " + at_text + " 不在任何可用时间段内，需要锁定");
    return true;
}

std::optional<QDateTime> TimeChecker::get_next_unlock_time() const {
    const QDateTime now = clock_.now();
    const QDate today = now.date();
    const Json slots = slots_of(today);
    if (slots.empty())
        return std::nullopt;
    const QTime at = now.time();
    std::optional<QTime> earliest;
    for (const Json& slot : slots) {
        const QTime start = slot_time(slot, "start", QTime(8, 0));
        const QTime end = slot_time(slot, "end", QTime(22, 0));
        if (covers(start, end, at))
            return std::nullopt;
        if (at < start && (!earliest || start < *earliest))
            earliest = start;
    }
    if (earliest) {
        const QDateTime moment(today, *earliest);
        logger().debug("下次解锁时间: " + text(moment));
        return moment;
    }

    // Only tomorrow's starts matter: the earliest one ends the lock whatever its end.
    const QDate tomorrow = today.addDays(1);
    for (const Json& slot : slots_of(tomorrow)) {
        const QTime start = slot_time(slot, "start", QTime(8, 0));
        if (!earliest || start < *earliest)
            earliest = start;
    }
    if (!earliest)
        return std::nullopt;
    const QDateTime moment(tomorrow, *earliest);
    logger().debug("下次解锁时间（明天）: " + text(moment));
    return moment;
}

std::optional<QDateTime> TimeChecker::get_next_lock_time() const {
    const QDateTime now = clock_.now();
    const QDate today = now.date();
    const QTime at = now.time();
    for (const Json& slot : slots_of(today)) {
        const QTime start = slot_time(slot, "start", QTime(0, 0));
        const QTime end = slot_time(slot, "end", QTime(23, 59));
        if (!covers(start, end, at))
            continue;
        // The late part of a slot past midnight ends tomorrow; its early part ends today.
        const bool ends_tomorrow = start > end && at >= start;
        return QDateTime(ends_tomorrow ? today.addDays(1) : today, end);
    }
    // Already outside every slot: the lock is due now, there is nothing to warn about.
    return std::nullopt;
}

} // namespace korvane
