/*
 * Builds the full-screen lock window and runs it until it is closed. The constructor lays out the
 * clock, the countdown, the password field and the buttons in a centred frame. It hands the window
 * to LockCovers, which covers every screen, and starts two single-shot timers that re-arm
 * themselves. Unlocking comes from try_unlock, check_answer or check_auto_unlock (once the time
 * checker no longer reports a locked time), and each of these ends in close(). close() clears
 * window_ first, so from then on every other method returns early and every accessor yields null,
 * while the LockScreen object itself lives on.
 */
#include "lock_screen.h"

#include "clock.h"
#include "config/config_manager.h"
#include "emergency_dialog.h"
#include "lock_covers.h"
#include "lock_style.h"
#include "logger.h"
#include "main_window/controller_port.h"
#include "main_window/dialogs.h"
#include "platform/platform.h"
#include "time_checker.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <string>

namespace korvane {
namespace {

// The label is owned by `parent`. Its style sets only the colour and a transparent background, so
// the filled background of the frame shows through.
QLabel* make_label(QWidget& parent, const QString& text, const QFont& font, const QString& colour) {
    auto* label = new QLabel(text, &parent);
    label->setFont(font);
    label->setStyleSheet(lock_style::label_style(colour));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The size comes from the font: `chars` widths of the digit zero plus 12 pixels, and `lines` line
// spacings plus 8. The unlock button, for example, is 20 zeros wide and two lines high.
QPushButton* make_button(QWidget& parent, const QString& text, const QFont& font, const QString& text_colour,
                         const QString& background, int chars, int lines) {
    auto* button = new QPushButton(text, &parent);
    button->setFont(font);
    button->setFlat(true);
    button->setAutoFillBackground(true);
    button->setStyleSheet(lock_style::flat_button_style(text_colour, background));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(lock_style::chars_wide(font, chars) + 12, lock_style::lines_high(font, lines) + 8);
    return button;
}

// A lock often stands for hours, and a blinking caret would repaint it twice a second all that
// time (a third of its idle CPU): while any lock window lives the caret stays steady, as GTK's
// does after a few seconds. The last lock window to go gives the blink back.
class SteadyCaret final : public QObject {
public:
    // Only the first live instance (count going from 0 to 1) saves the application-wide flash time
    // and sets it to zero. Later instances only count.
    explicit SteadyCaret(QObject* parent) : QObject(parent) {
        if (live_++ == 0) {
            saved_flash_time_ = QApplication::cursorFlashTime();
            QApplication::setCursorFlashTime(0);
        }
    }
    // The count and the saved time are static, so they are shared by every instance. Only the
    // destruction that brings the count back to zero restores the blink.
    ~SteadyCaret() override {
        if (--live_ == 0)
            QApplication::setCursorFlashTime(saved_flash_time_);
    }

private:
    static inline int live_ = 0;
    static inline int saved_flash_time_ = 0;
};

// The timer is owned by `window`, so deleting the window also deletes its timers.
QTimer* make_timer(QWidget& window) {
    // Each run schedules the next one, so a slow run never piles up calls.
    auto* timer = new QTimer(&window);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

LockScreen::LockScreen(ControllerPort& controller, CommandRunner& runner)
    : controller_(controller), config_manager_(controller.config_manager()),
      time_checker_(std::make_unique<TimeChecker>(config_manager_, controller.clock())), runner_(runner) {
    // A child of the main window, so that it is destroyed with it; a window of its own on screen.
    window_ = new QWidget(controller_.root(), Qt::Window);
    // This title is on the lock window only. The covers on the other screens are made by
    // LockCovers.
    window_->setWindowTitle(QStringLiteral("Orlisk控制 - 已锁定"));
    // The caret object is parented to the window, so its destructor restores the blink when the
    // window is deleted.
    new SteadyCaret(window_);
    lock_style::fill_background(*window_, lock_style::background);
    // Escape is caught by a shortcut whose action does nothing, so the key reaches no widget
    // inside the window.
    new QShortcut(QKeySequence(Qt::Key_Escape), window_, [] {});

    auto* frame = new QFrame(window_);
    lock_style::fill_background(*frame, lock_style::background);
    // The grid holds only the frame, centred, so the content stays in the middle however large the
    // window is made.
    auto* outer = new QGridLayout(window_);
    outer->addWidget(frame, 0, 0, Qt::AlignCenter);
    // This must run before LockCovers is created, because it creates password_field_, which the
    // covers take as their focus target.
    build_content(*frame);

    clock_timer_ = make_timer(*window_);
    connect(clock_timer_, &QTimer::timeout, this, &LockScreen::update_time_display);
    auto_unlock_timer_ = make_timer(*window_);
    connect(auto_unlock_timer_, &QTimer::timeout, this, &LockScreen::check_auto_unlock);

    // The window may outlive this object by a moment (deferred deletion after close).
    covers_ = new LockCovers(*window_, *password_field_, [self = QPointer<LockScreen>(this)] {
        // The QPointer turns a close request that arrives after this object is gone into a no-op.
        if (self)
            self->on_close();
    });
    // Focus goes to the password field before the covers are shown, so typing lands there.
    password_field_->setFocus();
    covers_->show_all();

    // The first display happens at once; from then on the method re-arms itself every second. The
    // first schedule check comes after five seconds.
    update_time_display();
    auto_unlock_timer_->start(5000);
    logger().info("锁定屏幕已创建 (设置模式: False)");
}

// After close(), window_ is null and this deletes nothing, because close() has already scheduled
// deleteLater. Otherwise the window goes here, taking its widgets, its timers and the covers with
// it.
LockScreen::~LockScreen() {
    delete window_.data();
}

void LockScreen::build_content(QWidget& frame) {
    using namespace lock_style;
    // Margins and spacing are zero; all the gaps come from the explicit addSpacing calls below.
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = make_label(frame, QStringLiteral("⏰ Orlisk控制"), arial(32, true), accent);
    auto* message = make_label(frame, QStringLiteral("当前不在允许使用的时间范围内"), arial(18), text);
    time_label_ = make_label(frame, QStringLiteral("00:00:00"), consolas(48), accent);
    // Fixed to the size of a time, the label's text change every second repaints only the label
    // instead of laying the whole lock window out again.
    time_label_->setFixedSize(time_label_->sizeHint());
    next_unlock_label_ = make_label(frame, QString(), arial(12), secondary_text);
    auto* prompt = make_label(frame, QStringLiteral("输入临时密码解锁:"), arial(14), text);

    password_field_ = new QLineEdit(&frame);
    password_field_->setFont(arial(14));
    password_field_->setEchoMode(QLineEdit::Password);
    password_field_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The field is as wide as 25 zeros in its font, plus 8 pixels.
    password_field_->setFixedWidth(chars_wide(password_field_->font(), 25) + 8);
    // Both Return in the field and the unlock button go through try_unlock.
    connect(password_field_, &QLineEdit::returnPressed, this, &LockScreen::try_unlock);

    unlock_button_ =
        make_button(frame, QStringLiteral("临时解锁"), arial(16, true), background, accent, 20, 2);
    connect(unlock_button_, &QPushButton::clicked, this, &LockScreen::try_unlock);

    auto* row = new QWidget(&frame);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(10);
    const QFont small = arial(12);
    const QString white = QStringLiteral("white");
    emergency_button_ =
        make_button(*row, QStringLiteral("紧急解锁"), small, white, QStringLiteral("#e74c3c"), 15, 1);
    shutdown_button_ =
        make_button(*row, QStringLiteral("关机"), small, white, QStringLiteral("#6c757d"), 15, 1);
    row_layout->addWidget(emergency_button_);
    row_layout->addWidget(shutdown_button_);
    connect(emergency_button_, &QPushButton::clicked, this, &LockScreen::show_emergency_unlock);
    connect(shutdown_button_, &QPushButton::clicked, this, &LockScreen::show_shutdown_dialog);

    // Space above and below each element, in pixels.
    layout->addSpacing(20);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(time_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(next_unlock_label_, 0, Qt::AlignHCenter);
    layout->addSpacing(50);
    layout->addWidget(prompt, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(password_field_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(unlock_button_, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(row, 0, Qt::AlignHCenter);
    layout->addSpacing(5);
}

// Once the window is gone this returns without re-arming, so the clock stops by itself.
void LockScreen::update_time_display() {
    if (!window_)
        return;
    const QDateTime now = controller_.clock().now();
    time_label_->setText(now.toString(QStringLiteral("HH:mm:ss")));

    if (const std::optional<QDateTime> next = time_checker_->get_next_unlock_time()) {
        // Seconds are truncated. For example, 7530 s gives 7530 / 3600 = 2 hours and 7530 % 3600 /
        // 60 = 5 minutes; the remaining 30 s are dropped.
        const qint64 seconds = now.msecsTo(*next) / 1000;
        next_unlock_label_->setText(QStringLiteral("下次可用时间: %1 (还需等待 %2小时%3分钟)")
                                        .arg(next->toString(QStringLiteral("HH:mm")))
                                        .arg(seconds / 3600)
                                        .arg(seconds % 3600 / 60));
    } else {
        // With no next unlock time, the label says that use is allowed right now.
        next_unlock_label_->setText(QStringLiteral("当前在允许使用的时间范围内"));
    }
    // A single-shot timer is re-armed at the end of each run, so the period is one second plus the
    // time the run takes.
    clock_timer_->start(1000);
}

void LockScreen::check_auto_unlock() {
    if (!window_)
        return;
    // When the check passes, close() is called and the timer is not re-armed. Otherwise the
    // schedule is checked again in five seconds.
    if (!time_checker_->is_locked_time()) {
        logger().info("时间检查通过，自动解锁");
        close();
        return;
    }
    auto_unlock_timer_->start(5000);
}

void LockScreen::try_unlock() {
    if (!window_)
        return;
    const std::string typed = password_field_->text().toStdString();
    // Empty input is ignored without a warning or a log entry.
    if (typed.empty())
        return;
    // The controller may drop this lock screen while it handles the unlock or while a box waits:
    // nothing below touches a member after that call.
    ControllerPort& controller = controller_;
    // The temporary password is checked first; the admin password is checked only if it fails.
    // Both paths clear the field and call close() before they tell the controller.
    if (config_manager_.verify_temp_password(typed)) {
        password_field_->clear();
        close();
        controller.temp_unlock();
        logger().info("临时密码解锁成功");
    } else if (config_manager_.verify_admin_password(typed)) {
        password_field_->clear();
        close();
        controller.restore_root();
        logger().info("管理员密码解锁成功");
    } else {
        // The field is cleared before the warning box, so every retry starts from an empty field.
        password_field_->clear();
        controller.dialogs().warning(QStringLiteral("密码错误"), QStringLiteral("密码不正确，请重试。"));
        logger().warning("密码验证失败");
    }
}

// Each click makes a new dialog. Several can exist at once; emergency_dialogs() lists them.
void LockScreen::show_emergency_unlock() {
    if (!window_)
        return;
    auto* dialog =
        new EmergencyDialog(*window_, QString::fromStdString(config_manager_.get_emergency_question()));
    // The connection's context is `this`, so the check cannot run once this LockScreen is
    // destroyed.
    connect(dialog, &EmergencyDialog::answer_submitted, this, [this, dialog] { check_answer(*dialog); });
    dialog->show();
    // The dialog is raised and activated so that it comes up in front of the lock window.
    dialog->raise();
    dialog->activateWindow();
}

void LockScreen::check_answer(EmergencyDialog& dialog) {
    ControllerPort& controller = controller_;
    // A wrong answer leaves the dialog open for another try.
    if (config_manager_.verify_emergency_answer(dialog.answer_field()->text().toStdString())) {
        // Runs from the dialog's own button or key handler: delete it once that returns.
        dialog.hide();
        dialog.deleteLater();
        close();
        controller.restore_root();
        logger().info("紧急解锁成功");
    } else {
        controller.dialogs().warning(QStringLiteral("错误"), QStringLiteral("答案不正确！"));
        logger().warning("紧急解锁答案验证失败");
    }
}

void LockScreen::show_shutdown_dialog() {
    // The references are copied before the question box, which waits for an answer, so nothing
    // after it reads a member.
    Dialogs& dialogs = controller_.dialogs();
    CommandRunner& runner = runner_;
    if (!dialogs.question(QStringLiteral("确认关机"), QStringLiteral("确定要关闭计算机吗？")))
        return;
    logger().info("用户确认关机");
    const ShutdownCommand command = shutdown_command();
    try {
        // If the command fails, the error is logged and shown in a box, and the lock stays as it
        // is.
        runner.run_and_wait(command.program, command.arguments);
    } catch (const std::exception& e) {
        logger().error(std::string("关机失败: ") + e.what());
        dialogs.error(QStringLiteral("错误"), QStringLiteral("无法执行关机操作"));
    }
}

void LockScreen::close() {
    // The controller is told only when this call actually scheduled the window's deletion. A
    // second call finds window_ null, only logs, and does not notify the controller again.
    bool destroyed = false;
    try {
        if (QWidget* window = window_.data()) {
            // window_ is cleared before anything else, so re-entrant calls and the accessors
            // already see no window.
            window_.clear();
            clock_timer_->stop();
            auto_unlock_timer_->stop();
            for (EmergencyDialog* dialog : window->findChildren<EmergencyDialog*>())
                dialog->hide();
            covers_->hide_all();
            // Often called from a handler of one of the window's own widgets: the window goes
            // as soon as that handler returns, and is gone for every caller from now on.
            window->deleteLater();
            destroyed = true;
        }
        logger().info("锁定屏幕已关闭");
    } catch (const std::exception& e) {
        logger().error(std::string("关闭锁定屏幕失败: ") + e.what());
    }
    // The controller is told outside the try block, after every member access has been made.
    if (destroyed)
        controller_.lock_screen_closed();
}

void LockScreen::on_close() {
    try {
        // Only the covers are hidden. window_ stays set, so show_again() can bring the lock back.
        // Any exception is swallowed.
        if (window_)
            covers_->hide_all();
    } catch (...) {
        // A lock that cannot hide simply stays.
    }
}

bool LockScreen::window_exists() const {
    return !window_.isNull();
}

bool LockScreen::is_hidden() const {
    // This gives false when there is no window, not true.
    return window_ && !window_->isVisible();
}

void LockScreen::show_again() {
    // This does nothing once the window is gone or while it is still visible.
    if (window_ && !window_->isVisible())
        covers_->show_all();
}

// Like the accessors below, this returns null as soon as close() has cleared window_, even though
// the widget still exists until its deferred deletion.
QLabel* LockScreen::time_label() const {
    return window_ ? time_label_ : nullptr;
}
QLabel* LockScreen::next_unlock_label() const {
    return window_ ? next_unlock_label_ : nullptr;
}
QLineEdit* LockScreen::password_field() const {
    return window_ ? password_field_ : nullptr;
}
QPushButton* LockScreen::unlock_button() const {
    return window_ ? unlock_button_ : nullptr;
}
QPushButton* LockScreen::emergency_button() const {
    return window_ ? emergency_button_ : nullptr;
}
QPushButton* LockScreen::shutdown_button() const {
    return window_ ? shutdown_button_ : nullptr;
}
QTimer* LockScreen::clock_timer() const {
    return window_ ? clock_timer_ : nullptr;
}
QTimer* LockScreen::auto_unlock_timer() const {
    return window_ ? auto_unlock_timer_ : nullptr;
}
LockCovers* LockScreen::covers() const {
    return window_ ? covers_ : nullptr;
}

std::vector<EmergencyDialog*> LockScreen::emergency_dialogs() const {
    std::vector<EmergencyDialog*> dialogs;
    // Only direct children of the window are listed, in the order findChildren returns them.
    if (window_)
        for (EmergencyDialog* dialog : window_->findChildren<EmergencyDialog*>(Qt::FindDirectChildrenOnly))
            dialogs.push_back(dialog);
    return dialogs;
}

} // namespace korvane
