/*
 * Decides from the config, the time checker and the clock when the lock reminder appears.
 * warning_shown_ acts as a latch, so each approach to a lock warns once.
 */
#include "main_window/lock_warning.h"

#include "clock.h"
#include "config/config_manager.h"
#include "main_window/controller_port.h"
#include "main_window/lock_warning_window.h"
#include "time_checker.h"

namespace korvane {

LockWarning::LockWarning(ControllerPort& controller) : controller_(controller) {}

void LockWarning::setup_warning_system() {
    warning_shown_ = false;
    check_warning();
}

void LockWarning::check_warning() {
    const ConfigManager& config = controller_.config_manager();
    if (!config.is_passwords_configured())
        return;
    const int warning_minutes = config.get_warning_before_lock();
    const std::optional<QDateTime> next_lock = controller_.time_checker().get_next_lock_time();
    if (!next_lock)
        return;
    // Minutes to the next lock as a fraction: 90 seconds left gives 1.5. A lock already past gives
    // a value of zero or below, which neither warns nor clears the latch.
    const double minutes_left = controller_.clock().now().msecsTo(*next_lock) / 60000.0;
    if (minutes_left > 0 && minutes_left <= warning_minutes && !warning_shown_) {
        show_warning_dialog();
        warning_shown_ = true;
    } else if (minutes_left > warning_minutes) {
        warning_shown_ = false;
    }
}

void LockWarning::show_warning_dialog() {
    // The text names the warning time as set now, not the exact time left.
    auto* window =
        new LockWarningWindow(controller_.root(), controller_.config_manager().get_warning_before_lock());
    window->show();
    window->raise();
}

} // namespace korvane
