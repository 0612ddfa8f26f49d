#pragma once

#include <functional>

class QWidget;

namespace korvane {

class AutoStarter;
class Clock;
class ConfigManager;
class Dialogs;
class HotkeyManager;
class TimeChecker;

// The three uses of the admin gate; they differ in their texts and the action they protect.
enum class GateUse { Quit, QuitFromTray, OpenSettings };

// What the parts of the program (lock screen, hotkeys, tray, settings tabs) may ask of the
// controller. MainWindow implements it; widget tests use a fake.
class ControllerPort {
public:
    virtual ~ControllerPort() = default;

    virtual ConfigManager& config_manager() = 0;
    virtual const Clock& clock() const = 0;
    virtual Dialogs& dialogs() = 0;
    virtual const TimeChecker& time_checker() const = 0;
    // The main window, which is also the settings window.
    virtual QWidget* root() = 0;
    // Null when the hotkeys could not be set up.
    virtual HotkeyManager* hotkey_manager() = 0;
    virtual AutoStarter& auto_starter() = 0;

    // Lock control.
    virtual void immediate_lock(bool manual) = 0;
    virtual void temp_unlock() = 0;
    // The lock screen tells the controller when it closed itself (any path): usage tracking
    // resumes and the watchdog forgets the window.
    virtual void lock_screen_closed() = 0;

    // The main window: restored from hidden only (after an administrator or emergency unlock).
    virtual void restore_root() = 0;
    // Restored, raised, focused, normal state; logs "主窗口已显示".
    virtual void show_settings_window() = 0;
    // Hidden; the program keeps running.
    virtual void hide_root() = 0;

    // Admin gate and the ways out.
    virtual void admin_gate(GateUse use, const std::function<void()>& action) = 0;
    virtual void quit_program_from_hotkey() = 0;
    virtual void quit_program_from_button() = 0;
    virtual void close_main_window() = 0;
    virtual void safe_exit() = 0;
};

} // namespace korvane
