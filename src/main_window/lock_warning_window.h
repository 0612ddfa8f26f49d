#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

// The top-most reminder a few minutes before a scheduled lock. Not modal; a close request only
// hides it, "知道了" destroys it.
class LockWarningWindow final : public QWidget {
    Q_OBJECT
public:
    // `minutes` is the warning time the text names.
    LockWarningWindow(QWidget* parent, int minutes);

    QLabel* title_label() const { return title_label_; }
    QLabel* message_label() const { return message_label_; }
    QPushButton* acknowledge_button() const { return acknowledge_button_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* title_label_;
    QLabel* message_label_;
    QPushButton* acknowledge_button_;
};

} // namespace korvane
