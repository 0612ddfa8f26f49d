#pragma once

#include <QObject>
#include <array>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class ControllerPort;
class ScrollPanel;

// The tab "系统设置": start at logon (acts at once), the two durations and the four hotkey
// combinations (stored by "保存系统设置", which also re-registers the hotkeys), and a help text.
class SystemTab final : public QObject {
    Q_OBJECT
public:
    // The hotkey actions in the order of their rows.
    static constexpr std::array<const char*, 4> hotkey_actions{"show_window", "hide_window", "immediate_lock",
                                                               "quit_program"};

    // Builds the tab and adds it to `tabs`.
    SystemTab(QTabWidget* tabs, ControllerPort& controller);

    void toggle_autostart();
    void save_system_settings();

    QCheckBox* autostart_check() const { return autostart_check_; }
    QLineEdit* temp_unlock_entry() const { return temp_unlock_entry_; }
    QLineEdit* warning_entry() const { return warning_entry_; }
    // The entry of one of hotkey_actions, by its position.
    QLineEdit* hotkey_entry(std::size_t row) const { return hotkey_entries_.at(row); }
    QPushButton* save_button() const { return save_button_; }
    ScrollPanel& scroll_panel() const { return *scroll_panel_; }

private:
    void setup_system_tab(QTabWidget* tabs);

    ControllerPort& controller_;
    ScrollPanel* scroll_panel_ = nullptr;
    QCheckBox* autostart_check_ = nullptr;
    QLineEdit* temp_unlock_entry_ = nullptr;
    QLineEdit* warning_entry_ = nullptr;
    std::array<QLineEdit*, 4> hotkey_entries_{};
    QPushButton* save_button_ = nullptr;
};

} // namespace korvane
