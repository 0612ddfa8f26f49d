#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace korvane {

// The small top-most window that asks for a password. It deletes itself when it closes; the
// shared result holder tells the waiting caller what was typed ("确定") or nothing.
class PasswordDialog final : public QWidget {
    Q_OBJECT
public:
    using Result = std::shared_ptr<std::optional<QString>>;

    PasswordDialog(QWidget* parent, const QString& prompt, const QString& icon_file, Result result);

    QLineEdit* field() const { return field_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

    void accept_text();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Result result_;
    QLineEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace korvane
