/*
 * Builds the security-question dialog as one centred column of question label, prompt, answer
 * field and unlock button, separated by fixed spacings. Both the button and Return or Enter emit
 * answer_submitted. A close request only hides the dialog, and Escape is swallowed.
 */
#include "emergency_dialog.h"

#include "lock_style.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

EmergencyDialog::EmergencyDialog(QWidget& lock_window, const QString& question)
    : QDialog(&lock_window, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("紧急解锁"));
    resize(400, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    question_label_ = new QLabel(QStringLiteral("安全问题: ") + question, this);
    question_label_->setFont(lock_style::arial(12));
    // Lines wrap at 350 pixels; a shorter question keeps its own width.
    question_label_->setWordWrap(true);
    question_label_->setAlignment(Qt::AlignCenter);
    // The width is the text's advance plus 2, capped at 350. A question 120 pixels wide gets 122
    // and stays on one line. A longer one wraps at 350, and the minimum height from heightForWidth
    // keeps every wrapped line visible.
    const int wrap_width =
        std::min(QFontMetrics(question_label_->font()).horizontalAdvance(question_label_->text()) + 2, 350);
    question_label_->setFixedWidth(wrap_width);
    question_label_->setMinimumHeight(question_label_->heightForWidth(wrap_width));

    auto* prompt = new QLabel(QStringLiteral("请输入答案:"), this);

    answer_field_ = new QLineEdit(this);
    // The field is sized for 30 characters of its own font, plus 8 pixels.
    answer_field_->setFixedWidth(lock_style::chars_wide(answer_field_->font(), 30) + 8);

    unlock_button_ = new QPushButton(QStringLiteral("解锁"), this);
    // Return is handled once, by the dialog, wherever the focus is.
    unlock_button_->setAutoDefault(false);
    // The click is forwarded straight to the signal, so the button and the Return key go through
    // the same path.
    connect(unlock_button_, &QPushButton::clicked, this, &EmergencyDialog::answer_submitted);

    layout->addSpacing(20);
    layout->addWidget(question_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(20 + 5);
    layout->addWidget(prompt, 0, Qt::AlignHCenter);
    layout->addSpacing(5 + 5);
    layout->addWidget(answer_field_, 0, Qt::AlignHCenter);
    layout->addSpacing(5 + 20);
    layout->addWidget(unlock_button_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addStretch(1);

    answer_field_->setFocus();
}

void EmergencyDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog from closing; it is only hidden and can be shown again.
    event->ignore();
    hide();
}

void EmergencyDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the event keeps Return from also going on to QDialog's default-button
        // handling.
        event->accept();
        Q_EMIT answer_submitted();
        return;
    case Qt::Key_Escape:
        // A dialog would reject (hide) itself; this one leaves only through its title bar.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace korvane
