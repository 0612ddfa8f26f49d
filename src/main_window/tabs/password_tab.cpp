/*
 * Builds the "密码设置" page with two grids of labelled entries and a save button. save_passwords
 * checks and stores three kinds of secret in turn: the administrator password, then the temporary
 * password, then the security question with its answer. A failed check shows a warning and returns
 * at once. Anything an earlier step stored in the same click therefore stays saved, and no entry
 * is cleared. Only the question entry is filled from the store at build time.
 */
#include "main_window/tabs/password_tab.h"

#include "config/config_manager.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "main_window/tabs/tab_widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>

namespace korvane {
namespace {

// Puts the label in column 0, right-aligned, and the 30-character entry in column 1, left-aligned,
// on the given grid row.
QLineEdit* add_field(QGridLayout* grid, int row, const QString& label, bool masked) {
    auto* entry = new QLineEdit;
    if (masked) {
        entry->setEchoMode(QLineEdit::Password);
        entry->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    }
    set_width_in_chars(entry, 30);
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(entry, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return entry;
}

std::string text_of(const QLineEdit* entry) {
    // toStdString yields UTF-8, so the store receives the typed text in that encoding.
    return entry->text().toStdString();
}

} // namespace

PasswordTab::PasswordTab(QTabWidget* tabs, ControllerPort& controller) : controller_(controller) {
    setup_password_tab(tabs);
}

void PasswordTab::setup_password_tab(QTabWidget* tabs) {
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("密码设置"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    auto* passwords = new QGroupBox(QStringLiteral("密码管理"));
    QGridLayout* grid = group_grid(passwords);
    old_password_entry_ = add_field(grid, 0, QStringLiteral("旧管理员密码:"), true);
    admin_password_entry_ = add_field(grid, 1, QStringLiteral("新管理员密码:"), true);
    admin_confirm_entry_ = add_field(grid, 2, QStringLiteral("确认新密码:"), true);
    temp_password_entry_ = add_field(grid, 3, QStringLiteral("临时退出密码:"), true);
    temp_confirm_entry_ = add_field(grid, 4, QStringLiteral("确认临时密码:"), true);
    add_with_margins(layout, passwords, {0, 0, 0, 10});

    auto* emergency = new QGroupBox(QStringLiteral("紧急解锁设置"));
    grid = group_grid(emergency);
    emergency_question_entry_ = add_field(grid, 0, QStringLiteral("安全问题:"), false);
    // The question is pre-filled so the stored one can be seen and kept; the answer entry always
    // starts empty.
    emergency_question_entry_->setText(
        QString::fromStdString(controller_.config_manager().get_emergency_question()));
    emergency_answer_entry_ = add_field(grid, 1, QStringLiteral("安全答案:"), true);
    add_with_margins(layout, emergency, {0, 10, 0, 10});

    auto* button_panel = new QWidget;
    auto* button_layout = new QVBoxLayout(button_panel);
    button_layout->setContentsMargins(0, 5, 0, 5);
    save_button_ = new QPushButton(QStringLiteral("保存密码设置"));
    button_layout->addWidget(save_button_, 0, Qt::AlignHCenter);
    add_with_margins(layout, button_panel, {0, 10, 0, 10});
    layout->addStretch();
    connect(save_button_, &QPushButton::clicked, this, &PasswordTab::save_passwords);
}

void PasswordTab::save_passwords() {
    ConfigManager& store = controller_.config_manager();
    Dialogs& dialogs = controller_.dialogs();
    const QString error_title = QStringLiteral("错误");

    const std::string old_password = text_of(old_password_entry_);
    const std::string admin_password = text_of(admin_password_entry_);
    const std::string admin_confirm = text_of(admin_confirm_entry_);
    const std::string temp_password = text_of(temp_password_entry_);
    const std::string temp_confirm = text_of(temp_confirm_entry_);
    const std::string question = text_of(emergency_question_entry_);
    const std::string answer = text_of(emergency_answer_entry_);

    // An empty new administrator password skips this whole step, even if the old or confirm
    // entries hold text.
    if (!admin_password.empty()) {
        // Typing an old password when none exists is refused too: there is nothing to match.
        if (store.is_passwords_configured() || !old_password.empty()) {
            if (old_password.empty() || !store.verify_old_admin_password(old_password)) {
                dialogs.warning(error_title, QStringLiteral("旧密码不正确！"));
                return;
            }
        }
        // This runs after the old-password check, so a wrong old password is reported even when
        // the confirmation also differs.
        if (admin_password != admin_confirm) {
            dialogs.warning(error_title, QStringLiteral("管理员密码两次输入不一致！"));
            return;
        }
        store.set_admin_password(admin_password);
    }

    // The temporary password needs no old value: any non-empty matching pair replaces it.
    if (!temp_password.empty()) {
        if (temp_password != temp_confirm) {
            dialogs.warning(error_title, QStringLiteral("临时密码两次输入不一致！"));
            return;
        }
        store.set_temp_password(temp_password);
    }

    // Question and answer are stored only as a pair. Filling just one is ignored without a
    // warning, and the success message still follows.
    if (!question.empty() && !answer.empty()) {
        store.set_emergency_question(question);
        store.set_emergency_answer(answer);
    }

    // The question entry is left out, so after a save it keeps showing the question just stored.
    for (QLineEdit* entry : {old_password_entry_, admin_password_entry_, admin_confirm_entry_,
                             temp_password_entry_, temp_confirm_entry_, emergency_answer_entry_})
        entry->clear();
    dialogs.information(QStringLiteral("成功"), QStringLiteral("密码设置已保存！"));
}

} // namespace korvane
