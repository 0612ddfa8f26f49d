#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

class QDialog;
class QScreen;
class QWidget;

class QTimer;

namespace korvane {

// Keeps a lock over every screen and the keyboard in the lock. The lock window (with the content)
// covers the primary screen; every other screen gets a plain cover, also a screen plugged in while
// locked. Each cover is full screen and on top; where no window manager runs, the covers bypass it
// and are placed by hand. On X11 a cover that another program takes off the screen (unmapped,
// destroyed, iconified, left on another desktop) is put back within a second. While shown, the lock takes the
// keyboard back from any window that is not a dialog (message boxes, the emergency and password dialogs),
// without grabbing it, so the global hotkeys keep working.
class LockCovers final : public QObject {
public:
    // Lives as a child of `lock_window`. `focus_target` takes the keyboard whenever the lock does;
    // `on_close_request` runs for a close request on any cover.
    LockCovers(QWidget& lock_window, QWidget& focus_target, std::function<void()> on_close_request);
    ~LockCovers() override;

    void show_all();
    void hide_all();
    bool hidden() const { return hidden_; }

    // The plain covers of the screens other than the primary one.
    std::vector<QWidget*> covers() const;
    bool bypasses_window_manager() const { return bypass_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange(QScreen* leaving = nullptr);
    void place(QWidget& window, QScreen* screen);
    void prepare(QWidget& window);
    void keep_focus();
    void reclaim_focus();
    void adopt(QDialog& dialog);
    void restack_windows();
    void take_focus();
    void watch_exposure();
    void watch_native_window(QWidget& window);
    void start_exposure_watch();

    QWidget& lock_window_;
    QWidget& focus_target_;
    std::function<void()> on_close_request_;
    bool bypass_ = false;
    bool hidden_ = true;
    bool focus_pending_ = false;
    std::map<QScreen*, std::unique_ptr<QWidget>> covers_;
    // Windows found off the screen at the last look of watch_exposure().
    std::vector<QWidget*> unexposed_;
    // Runs watch_exposure() twice a second while some lock window is not (yet) on the screen;
    // idle otherwise. Null on platforms without the exposure watch.
    QTimer* exposure_watch_ = nullptr;
};

} // namespace korvane
