/*
 * Builds a top-most password prompt that deletes itself on close: a label, a masked entry and
 * "确定"/"取消" buttons. It reports its outcome through a shared result holder. "确定", Return in the
 * field, "取消" and Escape each write to the holder first and then close the window. After that the
 * widget is gone, and only the shared_ptr keeps the answer alive for the caller. Closing through
 * the window frame writes nothing, so the holder keeps whatever value the caller put in it.
 */
#include "main_window/password_dialog.h"

#include "logger.h"
#include "logo_icon.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korvane {

PasswordDialog::PasswordDialog(QWidget* parent, const QString& prompt, const QString& icon_file,
                               Result result)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), result_(std::move(result)) {
    // Because the widget frees itself on close, the answer lives in the shared holder rather than
    // in a member. A caller reading a member after close would touch a deleted object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("密码验证"));
    resize(400, 200);
    // A missing or unloadable icon is only logged at debug level, and the dialog still opens.
    if (QFileInfo::exists(icon_file)) {
        try {
            setWindowIcon(load_logo(icon_file));
        } catch (const std::exception& e) {
            logger().debug(std::string("设置对话框图标失败: ") + e.what());
        }
    }
    // Centred by whole-pixel halves, before any content can change the size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Example: a 1920×1080 screen at origin 0,0 with the 400×200 size gives (960−200, 540−100)
        // = (760, 440).
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(prompt, this);
    label->setFont(QFont(QStringLiteral("Arial"), 12));
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 20, 0, 20);
    layout->addWidget(label);

    field_ = new QLineEdit(this);
    field_->setEchoMode(QLineEdit::Password);
    field_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    field_->setFont(QFont(QStringLiteral("Arial"), 12));
    // The width is about 25 digit-wide characters plus 8 pixels, set from the font, not from the
    // prompt length.
    field_->setFixedWidth(field_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 25 + 8);
    layout->addSpacing(10);
    layout->addWidget(field_, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 10);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    row->addStretch();
    row->addSpacing(5);
    row->addWidget(ok_);
    row->addSpacing(10);
    row->addWidget(cancel_);
    row->addSpacing(5);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();

    connect(ok_, &QPushButton::clicked, this, &PasswordDialog::accept_text);
    connect(cancel_, &QPushButton::clicked, this, &PasswordDialog::cancel);
    connect(field_, &QLineEdit::returnPressed, this, &PasswordDialog::accept_text);
    field_->setFocus();
}

void PasswordDialog::accept_text() {
    *result_ = field_->text();
    close();
}

void PasswordDialog::cancel() {
    *result_ = std::nullopt;
    close();
}

void PasswordDialog::keyPressEvent(QKeyEvent* event) {
    // Escape acts as "取消". Every other key goes to the base handler.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace korvane
