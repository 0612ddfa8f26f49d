#pragma once

#include <QObject>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class ControllerPort;

// The tab "密码设置": the administrator password (the old one asked for once one exists), the
// temporary password, and the security question with its answer.
class PasswordTab final : public QObject {
    Q_OBJECT
public:
    // Builds the tab and adds it to `tabs`.
    PasswordTab(QTabWidget* tabs, ControllerPort& controller);

    void save_passwords();

    QLineEdit* old_password_entry() const { return old_password_entry_; }
    QLineEdit* admin_password_entry() const { return admin_password_entry_; }
    QLineEdit* admin_confirm_entry() const { return admin_confirm_entry_; }
    QLineEdit* temp_password_entry() const { return temp_password_entry_; }
    QLineEdit* temp_confirm_entry() const { return temp_confirm_entry_; }
    QLineEdit* emergency_question_entry() const { return emergency_question_entry_; }
    QLineEdit* emergency_answer_entry() const { return emergency_answer_entry_; }
    QPushButton* save_button() const { return save_button_; }

private:
    void setup_password_tab(QTabWidget* tabs);

    ControllerPort& controller_;
    QLineEdit* old_password_entry_ = nullptr;
    QLineEdit* admin_password_entry_ = nullptr;
    QLineEdit* admin_confirm_entry_ = nullptr;
    QLineEdit* temp_password_entry_ = nullptr;
    QLineEdit* temp_confirm_entry_ = nullptr;
    QLineEdit* emergency_question_entry_ = nullptr;
    QLineEdit* emergency_answer_entry_ = nullptr;
    QPushButton* save_button_ = nullptr;
};

} // namespace korvane
