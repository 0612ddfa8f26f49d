#include "process_protector.h"

#include "config/config_manager.h"
#include "logger.h"
#include "platform/process_probe.h"
#include "time_checker.h"

#include <exception>
#include <string>
#include <utility>

namespace korvane {

bool ProcessProtector::check_facility(const ProcessProbe* probe) {
    bool available = false;
    try {
        available = probe && probe->is_process_running(probe->current_pid());
    } catch (const std::exception&) {
        available = false;
    }
    if (!available)
        logger().warning("进程保护不可用: 缺少进程信息功能");
    return available;
}

ProcessProtector::ProcessProtector(const ConfigManager& config_manager, const Clock& clock,
                                   bool facility_available, std::chrono::milliseconds check_interval)
    : config_manager_(config_manager), clock_(clock), facility_available_(facility_available),
      check_interval_(check_interval) {}

ProcessProtector::~ProcessProtector() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (monitor_thread_.joinable())
        monitor_thread_.join();
}

void ProcessProtector::start_monitoring() {
    if (!facility_available_) {
        logger().warning("进程保护需要进程信息功能，未启动");
        return;
    }
    if (monitor_thread_.joinable())
        return;
    monitor_thread_ = std::thread([this] { _monitor_process(); });
    logger().info("进程保护已启动");
}

void ProcessProtector::stop_monitoring() {
    {
        // Under the mutex, so the flag cannot change between the loop's test and its wait.
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    logger().info("进程保护已停止");
}

void ProcessProtector::set_lock_screen_window(std::weak_ptr<const void> window) {
    std::lock_guard lock(mutex_);
    lock_screen_window_ = std::move(window);
}

void ProcessProtector::set_temp_unlock_active(bool active) {
    temp_unlock_active_ = active;
}

void ProcessProtector::_monitor_process() {
    std::unique_lock lock(mutex_);
    while (running_) {
        if (wake_.wait_for(lock, check_interval_, [this] { return !running_; }))
            break;
        lock.unlock();
        _check_lock_screen_status();
        lock.lock();
    }
}

void ProcessProtector::_check_lock_screen_status() {
    try {
        // The controller locks only with an administrator password set and no temporary unlock
        // running; a missing window is news only when it would have locked.
        if (!config_manager_.is_passwords_configured() || temp_unlock_active_)
            return;
        if (!TimeChecker(config_manager_, clock_).is_locked_time())
            return;
        if (!_is_window_alive()) {
            logger().warning("检测到锁定屏幕已关闭，重新显示");
            _restart_lock_screen();
        }
    } catch (const std::exception& e) {
        logger().error(std::string("检查锁定屏幕状态失败: ") + e.what());
    }
}

bool ProcessProtector::_is_window_alive() const {
    std::lock_guard lock(mutex_);
    return !lock_screen_window_.expired();
}

void ProcessProtector::_restart_lock_screen() {
    // Reporting only: the controller's own lock check, every 10 seconds, does the locking, and
    // nothing here may touch a window from this thread.
    logger().info("尝试重新显示锁定屏幕");
}

} // namespace korvane
