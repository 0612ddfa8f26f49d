/*
 * Builds the top-level, stay-on-top lock reminder: a 500×300 window centred on the primary screen.
 * A centred frame holds a title, a message naming the minutes and an acknowledge button, stacked
 * with fixed spacings. The button hides the window and schedules its deletion.
 */
#include "main_window/lock_warning_window.h"

#include "lock_style.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korvane {

LockWarningWindow::LockWarningWindow(QWidget* parent, int minutes)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    using namespace lock_style;
    setWindowTitle(QStringLiteral("锁定提醒"));
    constexpr int width = 500;
    constexpr int height = 300;
    resize(width, height);
    // Without a primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // For example, on a 1920×1080 screen at the origin the window goes to (710, 390).
        move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
    fill_background(*this, background);

    auto* frame = new QFrame(this);
    fill_background(*frame, background);
    auto* outer = new QGridLayout(this);
    outer->addWidget(frame, 0, 0, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    title_label_ = new QLabel(QStringLiteral("⚠️ 即将锁定"), frame);
    title_label_->setFont(arial(28, true));
    title_label_->setStyleSheet(label_style(QStringLiteral("red")));
    title_label_->setAlignment(Qt::AlignCenter);

    message_label_ = new QLabel(QStringLiteral("将在%1分钟后锁定屏幕\n请保存您的工作").arg(minutes), frame);
    message_label_->setFont(arial(14));
    message_label_->setStyleSheet(label_style(QStringLiteral("white")));
    message_label_->setAlignment(Qt::AlignCenter);

    const QFont button_font = arial(12, true);
    acknowledge_button_ = new QPushButton(QStringLiteral("知道了"), frame);
    acknowledge_button_->setFont(button_font);
    acknowledge_button_->setFlat(true);
    acknowledge_button_->setStyleSheet(flat_button_style(background, accent));
    // Sized from the font: the width of 15 characters plus 12 pixels, and the height of two lines
    // plus 8.
    acknowledge_button_->setFixedSize(chars_wide(button_font, 15) + 12, lines_high(button_font, 2) + 8);
    connect(acknowledge_button_, &QPushButton::clicked, this, [this] {
        // Runs inside the button's own click: the window goes once that returns.
        hide();
        deleteLater();
    });

    layout->addSpacing(20);
    layout->addWidget(title_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(20 + 15);
    layout->addWidget(message_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(15 + 20);
    layout->addWidget(acknowledge_button_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
}

void LockWarningWindow::closeEvent(QCloseEvent* event) {
    // Nothing is deleted here, so a hidden reminder stays a child of its parent until the
    // acknowledge button or the parent destroys it.
    event->ignore();
    hide();
}

} // namespace korvane
