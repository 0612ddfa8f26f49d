#pragma once

#include "config/config_manager.h"
#include "main_window/controller_port.h"
#include "support/fake_dialogs.h"
#include "support/fakes.h"
#include "support/test_environment.h"
#include "time_checker.h"

#include <QWidget>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::test {

// A controller for widget tests: a real settings store in a temporary folder, a fake clock,
// recorded dialogs, a plain root window, and a record of every call the parts make.
// Shared by several test files: extend it with care, keep existing behaviour.
class FakeController final : public ControllerPort {
public:
    FakeController()
        : store(std::make_unique<ConfigManager>(make_temp_folder(QStringLiteral("settings")), system_info)),
          checker(std::make_unique<TimeChecker>(*store, fake_clock)), root_window(std::make_unique<QWidget>()) {}

    FakeSystemInfo system_info;
    FakeClock fake_clock;
    FakeDialogs fake_dialogs;
    std::unique_ptr<ConfigManager> store;
    std::unique_ptr<TimeChecker> checker;
    std::unique_ptr<QWidget> root_window;
    HotkeyManager* hotkeys = nullptr;
    AutoStarter* starter = nullptr;

    // Every call, in order: "immediate_lock(true)", "temp_unlock", "restore_root", ...
    std::vector<std::string> calls;
    // What admin_gate does: run the action (true) or refuse it (false).
    bool gate_allows = true;
    // The recorded call of this name throws std::runtime_error("<call> failed") after being recorded.
    std::string failing_call;

    ConfigManager& config_manager() override { return *store; }
    const Clock& clock() const override { return fake_clock; }
    Dialogs& dialogs() override { return fake_dialogs; }
    const TimeChecker& time_checker() const override { return *checker; }
    QWidget* root() override { return root_window.get(); }
    HotkeyManager* hotkey_manager() override { return hotkeys; }
    AutoStarter& auto_starter() override {
        if (!starter)
            throw std::logic_error("FakeController: no AutoStarter set");
        return *starter;
    }

    void immediate_lock(bool manual) override {
        record(manual ? "immediate_lock(true)" : "immediate_lock(false)");
    }
    void temp_unlock() override { record("temp_unlock"); }
    void lock_screen_closed() override { record("lock_screen_closed"); }
    void restore_root() override { record("restore_root"); }
    void show_settings_window() override { record("show_settings_window"); }
    void hide_root() override { record("hide_root"); }
    void admin_gate(GateUse use, const std::function<void()>& action) override {
        record(use == GateUse::Quit           ? "admin_gate(Quit)"
               : use == GateUse::QuitFromTray ? "admin_gate(QuitFromTray)"
                                              : "admin_gate(OpenSettings)");
        if (gate_allows)
            action();
    }
    void quit_program_from_hotkey() override { record("quit_program_from_hotkey"); }
    void quit_program_from_button() override { record("quit_program_from_button"); }
    void close_main_window() override { record("close_main_window"); }
    void safe_exit() override { record("safe_exit"); }

private:
    void record(const std::string& call) {
        calls.push_back(call);
        if (call == failing_call)
            throw std::runtime_error(call + " failed");
    }
};

} // namespace korvane::test
