#pragma once

#include "app_main.h"
#include "main_window/controller_port.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace korvane {

class LockScreen;
class LockWarning;
class ProcessProtector;
class SettingsUi;
class SystemTrayIcon;
class UsageTracker;
struct Platform;

// The controller: builds every long-lived part in a fixed order, owns them for the life of the
// process, runs the lock check and the temporary unlock, and ends the program in order.
// Which optional facilities the start-up checks found (each missing one was logged there).
struct StartupFacilities {
    bool tray = true;
    bool process_info = true;
};

class MainWindow final : public QObject, public Controller, public ControllerPort {
    Q_OBJECT
public:
    MainWindow(Platform& platform, const Clock& clock, Dialogs& dialogs, QString resource_folder,
               StartupFacilities facilities = {});
    ~MainWindow() override;

    // Controller
    void run() override;

    // ControllerPort
    ConfigManager& config_manager() override { return *config_manager_; }
    const Clock& clock() const override { return clock_; }
    Dialogs& dialogs() override { return dialogs_; }
    const TimeChecker& time_checker() const override { return *time_checker_; }
    QWidget* root() override;
    HotkeyManager* hotkey_manager() override { return hotkey_manager_.get(); }
    AutoStarter& auto_starter() override { return *auto_starter_; }
    void immediate_lock(bool manual) override;
    void temp_unlock() override;
    void lock_screen_closed() override;
    void restore_root() override;
    void show_settings_window() override;
    void hide_root() override;
    void admin_gate(GateUse use, const std::function<void()>& action) override;
    void quit_program_from_hotkey() override;
    void quit_program_from_button() override;
    void close_main_window() override;
    void safe_exit() override;

    // The lock check and its 10-second cycle.
    void setup_time_check();
    void check_and_lock();
    void on_closing();
    std::optional<QDateTime> get_next_lock_time() const;
    // Credits the running usage session so far; runs every 5 minutes.
    void usage_checkpoint();

    // The password dialog: the typed text after "确定", nothing otherwise. The caller waits
    // while the UI loop serves everything else.
    std::optional<QString> show_password_dialog(const QString& prompt);
    void show_error_dialog(const QString& title, const QString& message);
    void show_info_dialog(const QString& title, const QString& message);

    // State, for the tray's status box and for tests.
    LockScreen* lock_screen() const { return lock_screen_.get(); }
    const std::optional<QDateTime>& temp_unlock_end_time() const { return temp_unlock_end_time_; }
    bool manual_lock() const { return manual_lock_; }
    UsageTracker& usage_tracker() { return *usage_tracker_; }
    LockWarning& lock_warning() { return *lock_warning_; }
    SettingsUi* settings_ui() const { return settings_ui_.get(); }
    SystemTrayIcon* tray_icon() const { return tray_icon_.get(); }
    ProcessProtector* process_protector() const { return process_protector_.get(); }
    QString resource_folder() const { return resource_folder_; }

private:
    struct DeferredDelete {
        void operator()(QObject* object) const;
    };

    void setup_hotkeys();
    void setup_system_tray();
    void setup_autostart();
    void setup_process_protection();
    void check_first_run();
    void setup_usage_tracking();
    void present_root();
    void drop_lock_screen();
    void resume_usage_tracking();

    Platform& platform_;
    const Clock& clock_;
    Dialogs& dialogs_;
    QString resource_folder_;
    StartupFacilities facilities_;

    std::unique_ptr<ConfigManager> config_manager_;
    std::unique_ptr<TimeChecker> time_checker_;
    std::unique_ptr<LockScreen, DeferredDelete> lock_screen_;
    std::optional<QDateTime> temp_unlock_end_time_;
    std::unique_ptr<UsageTracker> usage_tracker_;
    QPointer<QWidget> root_;
    std::unique_ptr<SettingsUi> settings_ui_;
    std::unique_ptr<HotkeyManager> hotkey_manager_;
    std::unique_ptr<SystemTrayIcon> tray_icon_;
    std::unique_ptr<AutoStarter> auto_starter_;
    std::unique_ptr<ProcessProtector> process_protector_;
    std::unique_ptr<LockWarning> lock_warning_;
    // Tells the watchdog that a live lock window exists; reset when it closes.
    std::shared_ptr<int> lock_window_token_;
    bool manual_lock_ = false;
    bool exiting_ = false;

    QTimer* lock_check_timer_ = nullptr;
    QTimer* warning_timer_ = nullptr;
    QTimer* checkpoint_timer_ = nullptr;
};

} // namespace korvane
