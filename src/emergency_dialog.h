#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

// The security question over the lock window. Each press of "紧急解锁" makes a new one; a close
// request only hides it, and it takes no input grab, so the lock window stays usable.
class EmergencyDialog final : public QDialog {
    Q_OBJECT
public:
    EmergencyDialog(QWidget& lock_window, const QString& question);

    QLabel* question_label() const { return question_label_; }
    QLineEdit* answer_field() const { return answer_field_; }
    QPushButton* unlock_button() const { return unlock_button_; }

Q_SIGNALS:
    // "解锁" pressed, or Return anywhere in the dialog.
    void answer_submitted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* question_label_;
    QLineEdit* answer_field_;
    QPushButton* unlock_button_;
};

} // namespace korvane
