#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace korvane {

class Clock;
class ConfigManager;
class ProcessProbe;

// A second opinion beside the controller's own lock check: a background thread that looks every
// few seconds whether a lock is due while no lock window exists, and reports it in the log. It
// touches no window and asks nothing of the controller; the controller tells it which lock window
// it holds and whether a temporary unlock runs.
class ProcessProtector final {
public:
    static constexpr std::chrono::milliseconds default_check_interval{3000};

    // Whether the platform's process information works (the probe sees this process). Logs a
    // warning when it does not; called once at start, the answer goes to the constructor.
    static bool check_facility(const ProcessProbe* probe);

    // Starts nothing. `clock` must be safe to read from another thread.
    ProcessProtector(const ConfigManager& config_manager, const Clock& clock, bool facility_available,
                     std::chrono::milliseconds check_interval = default_check_interval);
    // Stops the loop and waits for the thread, so no check outlives the store it reads.
    ~ProcessProtector();

    ProcessProtector(const ProcessProtector&) = delete;
    ProcessProtector& operator=(const ProcessProtector&) = delete;

    void start_monitoring();
    // Ends the loop without waiting: a sleeping thread wakes and leaves without another check.
    void stop_monitoring();

    // Registers the lock window by a token that lives exactly as long as the window does (the
    // controller keeps the owning pointer with the window). An empty token forgets the window.
    void set_lock_screen_window(std::weak_ptr<const void> window);
    void set_temp_unlock_active(bool active);

    bool is_running() const { return running_.load(); }

    // One check, as the thread runs it every interval.
    void _check_lock_screen_status();
    bool _is_window_alive() const;

private:
    void _monitor_process();
    void _restart_lock_screen();

    const ConfigManager& config_manager_;
    const Clock& clock_;
    const bool facility_available_;
    const std::chrono::milliseconds check_interval_;

    std::atomic<bool> running_{true};
    std::atomic<bool> temp_unlock_active_{false};
    mutable std::mutex mutex_; // guards the window token and the wake-up of the sleeping loop
    std::condition_variable wake_;
    std::weak_ptr<const void> lock_screen_window_;
    std::thread monitor_thread_;
};

} // namespace korvane
