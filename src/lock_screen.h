#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace korvane {

class CommandRunner;
class ConfigManager;
class ControllerPort;
class EmergencyDialog;
class LockCovers;
class TimeChecker;

// The full-screen lock: clock, countdown to the next allowed time, the password field, the
// emergency question and the shutdown button. Closes itself once the schedule allows use.
// The object outlives its window: the controller asks window_exists() before reusing it.
class LockScreen final : public QObject {
    Q_OBJECT
public:
    // Builds and shows the lock window as a child of the controller's main window.
    LockScreen(ControllerPort& controller, CommandRunner& runner);
    ~LockScreen() override;

    LockScreen(const LockScreen&) = delete;
    LockScreen& operator=(const LockScreen&) = delete;

    void update_time_display();
    void check_auto_unlock();
    void try_unlock();
    void show_emergency_unlock();
    void check_answer(EmergencyDialog& dialog);
    void show_shutdown_dialog();
    // Destroys the lock window; never throws.
    void close();
    // A close request only hides the lock; the controller shows it again.
    void on_close();

    bool window_exists() const;
    bool is_hidden() const;
    void show_again();

    // The lock window and its parts; null once the window is gone.
    QWidget* window() const { return window_; }
    QLabel* time_label() const;
    QLabel* next_unlock_label() const;
    QLineEdit* password_field() const;
    QPushButton* unlock_button() const;
    QPushButton* emergency_button() const;
    QPushButton* shutdown_button() const;
    QTimer* clock_timer() const;
    QTimer* auto_unlock_timer() const;
    LockCovers* covers() const;
    // The emergency dialogs that still exist, oldest first.
    std::vector<EmergencyDialog*> emergency_dialogs() const;

private:
    void build_content(QWidget& frame);

    ControllerPort& controller_;
    ConfigManager& config_manager_;
    std::unique_ptr<TimeChecker> time_checker_;
    CommandRunner& runner_;

    // Everything below belongs to window_ and dies with it.
    QPointer<QWidget> window_;
    QLabel* time_label_ = nullptr;
    QLabel* next_unlock_label_ = nullptr;
    QLineEdit* password_field_ = nullptr;
    QPushButton* unlock_button_ = nullptr;
    QPushButton* emergency_button_ = nullptr;
    QPushButton* shutdown_button_ = nullptr;
    QTimer* clock_timer_ = nullptr;
    QTimer* auto_unlock_timer_ = nullptr;
    LockCovers* covers_ = nullptr;
};

} // namespace korvane
