#include "lock_covers.h"

#include "lock_style.h"
#include "platform/window_manager.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace korvane {

LockCovers::LockCovers(QWidget& lock_window, QWidget& focus_target, std::function<void()> on_close_request)
    : QObject(&lock_window), lock_window_(lock_window), focus_target_(focus_target),
      on_close_request_(std::move(on_close_request)) {
    // Without a window manager nobody honours full-screen or stay-on-top: place the covers
    // ourselves, above everything that is managed.
    bypass_ = QGuiApplication::platformName() == QLatin1String("xcb") && !window_manager_running();
    prepare(lock_window_);

    auto follow = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { arrange(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
        follow(screen);
        arrange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) { arrange(screen); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { arrange(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { keep_focus(); });

    if (bypass_) {
        // Nobody tells us when another program maps a window over the lock: look twice a second.
        auto* restack = new QTimer(this);
        connect(restack, &QTimer::timeout, this, [this] {
            if (hidden_)
                return;
            restack_windows();
            if (!QGuiApplication::focusWindow())
                reclaim_focus();
        });
        restack->start(500);
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Looking only while something is off the screen keeps a lock that nobody touches from
        // waking twice a second for nothing (its clock wakes it once a second already).
        exposure_watch_ = new QTimer(this);
        exposure_watch_->setInterval(500);
        connect(exposure_watch_, &QTimer::timeout, this, [this] { watch_exposure(); });
    }
}

LockCovers::~LockCovers() {
    // A cover hides while it is destroyed; that event must not reach a half-destroyed filter.
    for (auto& [screen, cover] : covers_) {
        cover->removeEventFilter(this);
        if (cover->windowHandle())
            cover->windowHandle()->removeEventFilter(this);
    }
    if (lock_window_.windowHandle())
        lock_window_.windowHandle()->removeEventFilter(this);
    covers_.clear();
}

void LockCovers::show_all() {
    hidden_ = false;
    arrange();
    take_focus();
}

void LockCovers::hide_all() {
    hidden_ = true;
    lock_window_.hide();
    for (auto& [screen, cover] : covers_)
        cover->hide();
}

std::vector<QWidget*> LockCovers::covers() const {
    std::vector<QWidget*> result;
    for (const auto& [screen, cover] : covers_)
        result.push_back(cover.get());
    return result;
}

bool LockCovers::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWindowType()) {
        // A native lock window that loses its exposure (unmapped, iconified, sent to another
        // desktop) starts the watch.
        if (event->type() == QEvent::Expose && !static_cast<QWindow*>(watched)->isExposed())
            start_exposure_watch();
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Close) {
        event->ignore();
        on_close_request_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LockCovers::prepare(QWidget& window) {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (bypass_)
        window.setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    window.installEventFilter(this);
}

// One cover per screen: the lock window on the primary screen, a plain one on each other.
void LockCovers::arrange(QScreen* leaving) {
    QList<QScreen*> screens = QGuiApplication::screens();
    screens.removeAll(leaving);
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == leaving || !screens.contains(primary))
        primary = screens.isEmpty() ? nullptr : screens.constFirst();

    for (auto it = covers_.begin(); it != covers_.end();) {
        if (it->first == primary || !screens.contains(it->first)) {
            it->second->removeEventFilter(this);
            it = covers_.erase(it);
        } else {
            ++it;
        }
    }
    for (QScreen* screen : screens) {
        if (screen == primary || covers_.count(screen))
            continue;
        auto cover = std::make_unique<QWidget>(nullptr, Qt::Window);
        // A cover that goes with its screen is no reason for the program to end.
        cover->setAttribute(Qt::WA_QuitOnClose, false);
        cover->setWindowTitle(lock_window_.windowTitle());
        lock_style::fill_background(*cover, lock_style::background);
        prepare(*cover);
        covers_.emplace(screen, std::move(cover));
    }
    if (hidden_)
        return;
    place(lock_window_, primary);
    for (auto& [screen, cover] : covers_)
        place(*cover, screen);
}

void LockCovers::place(QWidget& window, QScreen* screen) {
    if (!screen)
        return;
    // Whatever happens below, look until the window is on the screen.
    start_exposure_watch();
    const QRect geometry = screen->geometry();
    if (bypass_) {
        window.setGeometry(geometry);
        window.show();
        window.raise();
        watch_native_window(window);
        return;
    }
    if (window.isVisible() && window.isFullScreen() && window.geometry() == geometry)
        return;
    // A full-screen window fills the screen it is on: put it on the right one first.
    if (window.isFullScreen())
        window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
    window.setGeometry(geometry);
    window.showFullScreen();
    window.raise();
    watch_native_window(window);
}

void LockCovers::watch_native_window(QWidget& window) {
    if (exposure_watch_ && window.windowHandle())
        window.windowHandle()->installEventFilter(this); // once: Qt keeps one entry per filter
}

void LockCovers::start_exposure_watch() {
    if (exposure_watch_ && !hidden_ && !exposure_watch_->isActive())
        exposure_watch_->start();
}

void LockCovers::keep_focus() {
    if (hidden_ || focus_pending_)
        return;
    // Decide once the focus has settled: a message box may be taking over from the lock window.
    focus_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        focus_pending_ = false;
        reclaim_focus();
    });
}

void LockCovers::reclaim_focus() {
    if (hidden_)
        return;
    QWidget* active = QApplication::activeWindow();
    if (auto* dialog = qobject_cast<QDialog*>(active)) {
        adopt(*dialog);
        return;
    }
    if (active == &lock_window_ || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    take_focus();
}

// A window manager keeps a full-screen window above every window except its own transients, so a
// dialog that belongs to no visible window (a message box, the password dialog) becomes one of
// the lock's: it then opens above the lock and can be answered.
void LockCovers::adopt(QDialog& dialog) {
    QWindow* lock = lock_window_.windowHandle();
    QWindow* handle = dialog.windowHandle();
    if (!lock || !handle || handle == lock)
        return;
    const QWindow* owner = handle->transientParent();
    if (!owner || !owner->isVisible()) {
        handle->setTransientParent(lock);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            set_transient_for(dialog.winId(), lock_window_.winId());
        dialog.raise();
    }
}

// The covers on top, then the dialogs that must stay answerable above them.
void LockCovers::restack_windows() {
    for (auto& [screen, cover] : covers_)
        cover->raise();
    lock_window_.raise();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QDialog*>(window))
            window->raise();
}

// Other programs can take a lock window off the screen without asking us: unmap or destroy it,
// or have the window manager iconify it or leave it on another desktop. Qt still counts such a
// window as visible; only its lost exposure tells. A window still unexposed at the next look
// (so not one that is just being mapped) gets a fresh native window, put back in its place.
// Runs from exposure_watch_, which an exposure lost or a window placed starts.
void LockCovers::watch_exposure() {
    std::vector<QWidget*> windows{&lock_window_};
    for (auto& [screen, cover] : covers_)
        windows.push_back(cover.get());
    std::vector<QWidget*> unexposed;
    if (!hidden_)
        for (QWidget* window : windows)
            if (window->isVisible() && window->windowHandle() && !window->windowHandle()->isExposed())
                unexposed.push_back(window);
    bool rebuilt = false;
    for (QWidget* window : unexposed) {
        if (std::find(unexposed_.begin(), unexposed_.end(), window) == unexposed_.end())
            continue;
        window->hide();
        // The old native window may be gone already; Qt makes a new one at the next show.
        window->windowHandle()->destroy();
        rebuilt = true;
    }
    unexposed_ = rebuilt ? std::vector<QWidget*>{} : std::move(unexposed);
    if (rebuilt) {
        arrange();
        take_focus();
    } else if (unexposed_.empty()) {
        exposure_watch_->stop(); // all on the screen (or hidden by us): until the next loss
    }
}

void LockCovers::take_focus() {
    for (auto& [screen, cover] : covers_)
        cover->raise();
    lock_window_.raise();
    lock_window_.activateWindow();
    focus_target_.setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace korvane
