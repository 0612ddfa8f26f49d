#pragma once

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace korvane {

class ControllerPort;

// The program's icon in the notification area: a tooltip, a five-item menu, and a double-click
// that opens the settings window. Qt delivers menu selections and clicks on the UI thread; each
// command still logs its line and then posts its work to the UI loop, so a menu has closed before
// a password dialog or message box opens.
class SystemTrayIcon final : public QObject {
    Q_OBJECT
public:
    // Clicks closer together than this (seconds) make a double-click.
    static constexpr double double_click_threshold = 0.3;

    // Whether this session can ever show a tray icon: it can when a tray host is present now, and
    // on X11 and Windows also when none is yet (a tray host that starts later, or a restarted
    // Explorer, still receives the icon). Other platforms (a Wayland session without a
    // StatusNotifier host, offscreen, framebuffer) cannot. Logs a warning when it cannot; called
    // once at start, the answer goes to the constructor. Needs the QApplication.
    static bool check_facility();
    static QString default_resource_folder() {
        return QCoreApplication::applicationDirPath() + QLatin1String("/resources");
    }

    // Sets the tray up at once (setup_tray). `resource_folder` holds logo.ico.
    SystemTrayIcon(ControllerPort& main_window, bool facility_available,
                   QString resource_folder = default_resource_folder());
    ~SystemTrayIcon() override;

    void setup_tray();
    // logo.ico from the resource folder, else the drawn image; nothing on failure (logged).
    std::optional<QIcon> create_icon_image() const;
    // A press on the icon (Qt reports a single and a double press alike; the rule is ours).
    void _on_icon_click();

    // Menu commands: they log and post the work below to the UI loop.
    void show_main_window();
    void _menu_hide_window();
    void _menu_show_status();
    void _menu_lock();
    void _menu_quit();
    // The posted work.
    void _show_main_window_internal();
    void _menu_hide_window_internal();
    void _menu_show_status_internal();
    void _menu_lock_internal();
    void _menu_quit_internal();
    void _do_show_main_window();
    // The tray's exit, once the admin gate allows quitting: stop the icon, then the shutdown sequence.
    void do_exit();
    // Takes the icon out of the notification area; later calls do nothing.
    void stop();

    // Null when the facility is missing or setup failed.
    QSystemTrayIcon* icon() const { return icon_.get(); }
    QMenu* menu() const { return menu_.get(); }

private:
    static QImage draw_icon_image();
    // Posts `work` to the UI loop; `failure_text` is logged when posting fails.
    void post(const char* failure_text, void (SystemTrayIcon::*work)());

    ControllerPort& main_window_;
    const bool facility_available_;
    const QString resource_folder_;
    // Declared before the icon, which refers to it, so it is destroyed after the icon.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool shown_ = false;
    double last_click_time_ = 0;
};

} // namespace korvane
