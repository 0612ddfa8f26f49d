#include "usage_tracker.h"

#include "clock.h"
#include "config/config_manager.h"
#include "logger.h"

#include <charconv>

namespace korvane {
namespace {
std::string text(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}
} // namespace

UsageTracker::UsageTracker(ConfigManager& config_manager, const Clock& clock)
    : config_manager_(config_manager), clock_(clock) {
    logger().debug("UsageTracker 已初始化");
}

double UsageTracker::_credit(const QDateTime& now) {
    // The whole span goes to the start's date, also past midnight; a clock set back during the
    // session gives a negative span, which is added as it is.
    const double minutes = static_cast<double>(start_time_->msecsTo(now)) / 60000.0;
    config_manager_.update_usage_stats(
        start_time_->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString(), minutes);
    return minutes;
}

void UsageTracker::start_tracking() {
    if (is_tracking_ && start_time_)
        stop_tracking();
    start_time_ = clock_.now();
    is_tracking_ = true;
    logger().debug("开始使用跟踪: " + text(*start_time_));
}

double UsageTracker::stop_tracking() {
    if (!is_tracking_ || !start_time_)
        return 0.0;
    const double minutes = _credit(clock_.now());
    start_time_.reset();
    is_tracking_ = false;
    // to_chars, not printf: the decimal point must not follow the user's locale.
    char shown[64];
    const auto written = std::to_chars(shown, shown + sizeof shown, minutes, std::chars_format::fixed, 2);
    logger().debug("停止使用跟踪，本次时长: " + std::string(shown, written.ptr) + " 分钟");
    return minutes;
}

double UsageTracker::checkpoint() {
    if (!is_tracking_ || !start_time_)
        return 0.0;
    const QDateTime now = clock_.now();
    const double minutes = _credit(now);
    start_time_ = now;
    return minutes;
}

} // namespace korvane
