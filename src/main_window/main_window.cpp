/*
 * Builds and runs the controller behind ControllerPort. The constructor creates the config
 * manager, time checker and usage tracker first, then the hidden root window and settings UI, then
 * hotkeys, tray, autostart and process protection, and last three timers. A single-shot 10-second
 * timer drives the lock check and is restarted after each check until exiting_ is set; a 5-minute
 * timer checkpoints usage and a 1-minute timer runs the lock warning. The lock screen, the
 * temporary-unlock end time and manual_lock_ together decide the lock state. Usage tracking stops
 * when a lock screen is created and resumes through lock_screen_closed or when a temporary unlock
 * ends in free time.
 */
#include "main_window/main_window.h"

#include "auto_starter.h"
#include "clock.h"
#include "config/config_manager.h"
#include "hotkey_manager.h"
#include "lock_screen.h"
#include "logger.h"
#include "main_window/dialogs.h"
#include "main_window/lock_warning.h"
#include "main_window/password_dialog.h"
#include "main_window/settings_ui.h"
#include "platform/platform.h"
#include "process_protector.h"
#include "system_tray.h"
#include "time_checker.h"
#include "usage_tracker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace korvane {
namespace {

// The lock-check timer is single-shot and restarted only after a check finishes, so one check
// never overlaps the next.
constexpr int lock_check_interval_ms = 10 * 1000;
constexpr int warning_interval_ms = 60 * 1000;
constexpr int checkpoint_interval_ms = 5 * 60 * 1000;

// The main window doubles as the settings window; a close request only hides it.
class RootWindow final : public QWidget {
public:
    explicit RootWindow(std::function<void()> on_close) : on_close_(std::move(on_close)) {}

protected:
    // Ignoring the event keeps the window alive; the callback (on_closing here) only hides it.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        on_close_();
    }

private:
    std::function<void()> on_close_;
};

// Log and prompt texts for one gate use; failure is a prefix to which the exception text is
// appended.
struct GateTexts {
    const char* prompt;
    const char* not_configured;
    const char* cancelled;
    const char* verified;
    const char* failure;
};

const GateTexts& gate_texts(GateUse use) {
    static const GateTexts quit{"请输入管理员密码退出程序", "未设置密码，允许退出", "用户取消退出",
                                "密码验证成功，执行退出", "退出程序出错: "};
    static const GateTexts settings{"请输入管理员密码打开设置", "未设置密码，允许打开设置", "用户取消打开设置",
                                    "密码验证成功，显示主窗口", "显示窗口内部错误: "};
    // Quit and QuitFromTray share the quit texts; only OpenSettings has its own.
    return use == GateUse::OpenSettings ? settings : quit;
}

// Runs one guarded step of the shutdown sequence: a failure is logged and the next step runs.
template <typename Step> void guarded(const char* failure_text, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        logger().error(std::string(failure_text) + e.what());
    } catch (...) {
        logger().error(std::string(failure_text) + "unknown error");
    }
}

} // namespace

// Deleter for lock_screen_: reset() schedules deleteLater instead of deleting at once, and a null
// pointer is ignored.
void MainWindow::DeferredDelete::operator()(QObject* object) const {
    // A lock screen is often dropped from inside one of its own slots.
    if (object)
        object->deleteLater();
}

MainWindow::MainWindow(Platform& platform, const Clock& clock, Dialogs& dialogs, QString resource_folder,
                       StartupFacilities facilities)
    : platform_(platform), clock_(clock), dialogs_(dialogs), resource_folder_(std::move(resource_folder)),
      facilities_(facilities) {
    logger().info("初始化主窗口...");
    // Order matters: the time checker and usage tracker are built on the config manager, and every
    // later step uses these three.
    config_manager_ = std::make_unique<ConfigManager>(platform_.folders->settings_folder(), *platform_.system_info);
    time_checker_ = std::make_unique<TimeChecker>(*config_manager_, clock_);
    usage_tracker_ = std::make_unique<UsageTracker>(*config_manager_, clock_);

    root_ = new RootWindow([this] { on_closing(); });
    // Closing never deletes the root window. It is deleted only in run, in safe_exit (deferred) or
    // in the destructor.
    root_->setAttribute(Qt::WA_DeleteOnClose, false);
    root_->hide();
    settings_ui_ = std::make_unique<SettingsUi>(root_, *this, resource_folder_);

    auto_starter_ = std::make_unique<AutoStarter>(platform_.autostart.get());
    setup_hotkeys();
    setup_system_tray();
    setup_autostart();
    setup_process_protection();
    check_first_run();

    lock_check_timer_ = new QTimer(this);
    lock_check_timer_->setSingleShot(true);
    lock_check_timer_->setInterval(lock_check_interval_ms);
    connect(lock_check_timer_, &QTimer::timeout, this, &MainWindow::setup_time_check);
    // The first check runs at once, before usage tracking starts. A start in locked time therefore
    // creates the lock screen first, and setup_usage_tracking then sees it and starts no session.
    setup_time_check();

    setup_usage_tracking();
    checkpoint_timer_ = new QTimer(this);
    checkpoint_timer_->setInterval(checkpoint_interval_ms);
    connect(checkpoint_timer_, &QTimer::timeout, this, &MainWindow::usage_checkpoint);
    checkpoint_timer_->start();

    lock_warning_ = std::make_unique<LockWarning>(*this);
    lock_warning_->setup_warning_system();
    warning_timer_ = new QTimer(this);
    warning_timer_->setInterval(warning_interval_ms);
    connect(warning_timer_, &QTimer::timeout, this, [this] { lock_warning_->check_warning(); });
    warning_timer_->start();

    // A logoff or system shutdown ends the Qt loop from outside: end in order all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!exiting_)
            safe_exit();
    });
    logger().info("主窗口初始化完成");
}

MainWindow::~MainWindow() {
    // Normally safe_exit has run; this makes a constructor that failed halfway stop its threads.
    if (process_protector_ && process_protector_->is_running())
        process_protector_->stop_monitoring();
    // lock_screen_ uses the deferred deleter, so the lock screen is only scheduled for deletion
    // here. The root window is deleted directly, and a null QPointer makes that delete do nothing.
    lock_screen_.reset();
    delete root_.data();
}

QWidget* MainWindow::root() { return root_.data(); }

// ---- construction steps ---------------------------------------------------------------------

void MainWindow::setup_hotkeys() {
    try {
        // A throw leaves hotkey_manager_ null and construction goes on; safe_exit checks for null
        // before clearing the hotkeys.
        hotkey_manager_ = std::make_unique<HotkeyManager>(*this, platform_.hotkey_facility.get());
        logger().info("快捷键管理器已初始化");
    } catch (const std::exception& e) {
        hotkey_manager_.reset();
        logger().error(std::string("设置快捷键失败: ") + e.what());
    }
}

void MainWindow::setup_system_tray() {
    tray_icon_ = std::make_unique<SystemTrayIcon>(*this, facilities_.tray, resource_folder_);
}

void MainWindow::setup_autostart() {
    // Autostart is only switched on here. A disabled setting leaves the current autostart state
    // untouched.
    if (!config_manager_->get_autostart_enabled())
        return;
    auto_starter_->set_autostart(true);
    logger().info("开机自启已启用");
}

void MainWindow::setup_process_protection() {
    process_protector_ = std::make_unique<ProcessProtector>(
        *config_manager_, clock_, facilities_.process_info);
    process_protector_->start_monitoring();
}

void MainWindow::check_first_run() {
    if (config_manager_->is_passwords_configured())
        return;
    logger().info("首次运行，显示设置窗口");
    present_root();
}

void MainWindow::setup_usage_tracking() {
    // Locked time is not use: a session starts only when the first check left the screen free.
    if (!config_manager_->is_passwords_configured() || lock_screen_)
        return;
    usage_tracker_->start_tracking();
    logger().info("使用跟踪已开始");
}

// ---- the lock check --------------------------------------------------------------------------

void MainWindow::setup_time_check() {
    try {
        check_and_lock();
    } catch (const std::exception& e) {
        // One broken check must not end the cycle: the lock depends on the next one.
        logger().error(std::string("时间检查出错: ") + e.what());
    }
    if (!exiting_)
        lock_check_timer_->start();
}

void MainWindow::check_and_lock() {
    if (!config_manager_->is_passwords_configured())
        return;
    const bool locked = time_checker_->is_locked_time();
    logger().debug("时间检查: " + time_checker_->get_current_day_name() + ", " +
                   clock_.now().time().toString(QStringLiteral("HH:mm:ss")).toStdString() +
                   ", 锁定状态: " + (locked ? "True" : "False"));

    // The temporary unlock ends at the first check at or after its end time. For example, a
    // 30-minute unlock started at 14:00 ends at the first check at or after 14:30, and the session
    // counted during it is stopped.
    if (temp_unlock_end_time_ && clock_.now() >= *temp_unlock_end_time_) {
        temp_unlock_end_time_.reset();
        if (process_protector_)
            process_protector_->set_temp_unlock_active(false);
        usage_tracker_->stop_tracking();
        logger().info("临时解锁时间结束");
        // The temporary unlock may end in allowed time: the user goes on, and so does the count.
        if (!locked)
            resume_usage_tracking();
    }

    // Without a temporary unlock, locked time always goes through immediate_lock(false), which
    // also clears manual_lock_.
    if (!temp_unlock_end_time_ && locked) {
        immediate_lock(false);
        return;
    }
    // Locked time is asked again rather than reusing locked. The screen closes automatically only
    // for a lock that was not manual.
    if (!time_checker_->is_locked_time() && !temp_unlock_end_time_ && !manual_lock_ && lock_screen_) {
        lock_screen_->close();
        drop_lock_screen();
    }
}

void MainWindow::immediate_lock(bool manual) {
    // Set on every call, so a scheduled check during a manual lock turns it into a scheduled one,
    // which the first check in free time then closes.
    manual_lock_ = manual;
    if (!lock_screen_ || !lock_screen_->window_exists()) {
        logger().info("显示锁定屏幕");
        if (root_)
            root_->hide();
        // Locked time is not use.
        usage_tracker_->stop_tracking();
        // Each new lock screen gets a fresh shared token. The protector is given it, and
        // lock_screen_closed releases this side's reference.
        lock_screen_.reset(new LockScreen(*this, *platform_.command_runner));
        lock_window_token_ = std::make_shared<int>(0);
        if (process_protector_)
            process_protector_->set_lock_screen_window(lock_window_token_);
        return;
    }
    // An existing lock screen is only shown again if it is hidden; any exception is swallowed.
    try {
        if (lock_screen_->is_hidden())
            lock_screen_->show_again();
    } catch (...) {
        // The next lock check tries again.
    }
}

void MainWindow::temp_unlock() {
    const int minutes = config_manager_->get_temp_unlock_duration();
    // 15 configured minutes at 10:00:00 give 10:15:00; the seconds are computed in 64 bits.
    temp_unlock_end_time_ = clock_.now().addSecs(static_cast<qint64>(minutes) * 60);
    if (process_protector_)
        process_protector_->set_temp_unlock_active(true);
    if (!usage_tracker_->is_tracking())
        usage_tracker_->start_tracking();
    logger().info("临时解锁 " + std::to_string(minutes) + " 分钟");
    if (lock_screen_) {
        lock_screen_->close();
        drop_lock_screen();
    }
    show_info_dialog(QStringLiteral("临时解锁"), QStringLiteral("已临时解锁 %1 分钟").arg(minutes));
}

void MainWindow::lock_screen_closed() {
    lock_window_token_.reset();
    resume_usage_tracking();
}

// Guards against counting usage during shutdown, with no passwords configured, or twice.
void MainWindow::resume_usage_tracking() {
    if (exiting_ || !config_manager_->is_passwords_configured() || usage_tracker_->is_tracking())
        return;
    usage_tracker_->start_tracking();
}

void MainWindow::usage_checkpoint() {
    // At most five minutes of use are lost when the process is killed or the power fails.
    if (usage_tracker_->is_tracking())
        usage_tracker_->checkpoint();
}

void MainWindow::drop_lock_screen() { lock_screen_.reset(); }

std::optional<QDateTime> MainWindow::get_next_lock_time() const { return time_checker_->get_next_lock_time(); }

// ---- the main window ---------------------------------------------------------------------------

void MainWindow::present_root() {
    if (!root_)
        return;
    root_->showNormal();
    root_->raise();
    root_->activateWindow();
}

void MainWindow::restore_root() {
    if (root_)
        root_->show();
}

void MainWindow::show_settings_window() {
    try {
        present_root();
        logger().info("主窗口已显示");
    } catch (const std::exception& e) {
        logger().error(std::string("显示窗口内部错误: ") + e.what());
    }
}

void MainWindow::hide_root() {
    if (root_)
        root_->hide();
}

void MainWindow::close_main_window() {
    try {
        logger().info("关闭主窗口，程序继续运行...");
        hide_root();
    } catch (const std::exception& e) {
        logger().error(std::string("隐藏窗口失败: ") + e.what());
    }
}

void MainWindow::on_closing() {
    try {
        logger().info("关闭主窗口，程序继续运行...");
        hide_root();
    } catch (const std::exception& e) {
        logger().error(std::string("隐藏窗口出错: ") + e.what());
    }
}

void MainWindow::run() {
    logger().info("进入主循环...");
    if (root_) {
        QEventLoop loop;
        // Blocks in a local loop until the root widget is destroyed, which the deleteLater in
        // safe_exit brings about.
        connect(root_, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The loop can also end from outside (a logoff quits the application): end in order then too.
    if (!exiting_)
        safe_exit();
    // The root may already be gone by now; the QPointer then yields null and the delete does
    // nothing.
    delete root_.data();
    logger().info("主循环结束");
}

// ---- admin gate, dialogs, the way out --------------------------------------------------------

std::optional<QString> MainWindow::show_password_dialog(const QString& prompt) {
    // The dialog reports its answer through this shared optional; admin_gate treats an empty
    // optional as a cancel.
    auto result = std::make_shared<std::optional<QString>>();
    QPointer<PasswordDialog> dialog =
        new PasswordDialog(root_, prompt, QDir(resource_folder_).filePath(QStringLiteral("logo.ico")), result);
    QEventLoop loop;
    // The wait ends only when the dialog object is destroyed. Shared ownership keeps result valid
    // whichever side goes first.
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // No input grab: the lock check, hotkeys and other windows go on while we wait.
    if (dialog)
        loop.exec();
    return *result;
}

void MainWindow::show_error_dialog(const QString& title, const QString& message) { dialogs_.error(title, message); }

void MainWindow::show_info_dialog(const QString& title, const QString& message) {
    dialogs_.information(title, message);
}

void MainWindow::admin_gate(GateUse use, const std::function<void()>& action) {
    const GateTexts& texts = gate_texts(use);
    try {
        if (!config_manager_->is_passwords_configured()) {
            logger().info(texts.not_configured);
            action();
            return;
        }
        const std::optional<QString> typed = show_password_dialog(QString::fromUtf8(texts.prompt));
        if (!typed) {
            logger().info(texts.cancelled);
            return;
        }
        // An empty password never passes and is not even verified. A wrong one logs a warning and
        // shows an error, and the action does not run.
        if (!typed->isEmpty() && config_manager_->verify_admin_password(typed->toStdString())) {
            logger().info(texts.verified);
            action();
            return;
        }
        logger().warning("密码验证失败");
        show_error_dialog(QStringLiteral("密码错误"), QStringLiteral("管理员密码不正确！"));
    } catch (const std::exception& e) {
        logger().error(texts.failure + std::string(e.what()));
    }
}

void MainWindow::quit_program_from_hotkey() {
    // Quitting always goes through the gate; the button path calls this same method.
    admin_gate(GateUse::Quit, [this] { safe_exit(); });
}

void MainWindow::quit_program_from_button() { quit_program_from_hotkey(); }

void MainWindow::safe_exit() {
    logger().info("开始安全退出...");
    // Set first, so the aboutToQuit handler, run and resume_usage_tracking skip their work and
    // setup_time_check stops restarting its timer.
    exiting_ = true;
    if (lock_check_timer_)
        lock_check_timer_->stop();
    // Each step runs inside guarded, so a throw is logged with its prefix and the next step still
    // runs.
    guarded("停止使用跟踪失败: ", [&] {
        if (usage_tracker_)
            usage_tracker_->stop_tracking();
    });
    guarded("停止进程保护失败: ", [&] {
        if (process_protector_)
            process_protector_->stop_monitoring();
    });
    guarded("清除快捷键失败: ", [&] {
        if (hotkey_manager_)
            hotkey_manager_->clear_hotkeys();
    });
    guarded("停止托盘图标失败: ", [&] {
        if (tray_icon_)
            tray_icon_->stop();
    });
    guarded("关闭锁定屏幕失败: ", [&] {
        if (lock_screen_)
            lock_screen_->close();
    });
    guarded("销毁主窗口失败: ", [&] {
        if (root_) {
            root_->hide();
            // Deferred: safe_exit is often reached from a widget inside the window.
            root_->deleteLater();
        }
    });
    logger().info("程序已退出");
}

} // namespace korvane
