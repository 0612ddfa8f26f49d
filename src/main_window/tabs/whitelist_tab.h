#pragma once

#include <QObject>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace korvane {

class ControllerPort;

// The tab "白名单应用": edits the stored list of application names. Every change is stored at
// once and the list box is rebuilt from the store, so a line's position is the name's position.
class WhitelistTab final : public QObject {
    Q_OBJECT
public:
    // Builds the tab, adds it to `tabs` and fills the list box once.
    WhitelistTab(QTabWidget* tabs, ControllerPort& controller);

    void refresh_whitelist();
    void add_whitelist_app();
    void browse_app();
    void remove_whitelist_app();

    QListWidget* whitelist_listbox() const { return whitelist_listbox_; }
    QLineEdit* whitelist_entry() const { return whitelist_entry_; }
    QPushButton* browse_button() const { return browse_button_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* remove_button() const { return remove_button_; }

private:
    void setup_whitelist_tab(QTabWidget* tabs);

    ControllerPort& controller_;
    QListWidget* whitelist_listbox_ = nullptr;
    QLineEdit* whitelist_entry_ = nullptr;
    QPushButton* browse_button_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* remove_button_ = nullptr;
};

} // namespace korvane
