#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

class ControllerPort;
class HotkeyFacility;
struct Platform;

// Action name → combination text, in the order of registration.
using HotkeyMap = std::vector<std::pair<std::string, std::string>>;

// Ends the program without a password; fixed, not part of the HotkeyMap.
inline constexpr char force_exit_hotkey[] = "ctrl+alt+shift+q";

// Logged once at start-up when the platform has no global keyboard hook.
inline constexpr char hotkey_facility_missing_warning[] =
    "全局快捷键不可用：没有可用的全局键盘钩子（需要 X11 显示），快捷键功能已关闭";

bool hotkey_facility_available(const Platform& platform);

// The system-wide hotkeys: show/hide the settings window, lock now, quit, and force exit.
// Setup, clearing and reloading run on the UI thread; the actions are called on the facility's
// thread, where they only log and post their work to the UI thread.
class HotkeyManager final {
public:
    // `facility` is null when the platform has none; otherwise it must outlive the manager.
    HotkeyManager(ControllerPort& main_window, HotkeyFacility* facility);
    // Drops the registrations quietly, so no callback reaches a destroyed manager.
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    void setup_hotkeys();
    void clear_hotkeys();
    void reload_hotkeys();
    bool _check_hotkey_conflict(const std::string& hotkey) const;

    void show_window();
    void hide_window();
    void immediate_lock();
    void quit_program();
    void force_exit();

    // The map in use: four entries in registration order, filled by each setup.
    const HotkeyMap& hotkeys() const { return hotkeys_; }

private:
    // Runs `work` on the UI thread; a failure to post or of the work is logged as
    // `failure_text` followed by the error's description.
    void post(std::string failure_text, std::function<void()> work);

    ControllerPort& main_window_;
    HotkeyFacility* facility_;
    HotkeyMap hotkeys_;
    // Posted work holds a weak reference: work that arrives after the manager is gone is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace korvane
