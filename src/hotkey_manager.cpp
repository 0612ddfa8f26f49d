/*
 * Registers four configurable global hotkeys and one fixed force-exit hotkey with a
 * HotkeyFacility. Each combination comes from the config's stored hotkeys or, if absent, from the
 * action table's default. Callbacks run on the facility's thread; they only log and hand their
 * work to post. post queues the work onto the Qt application's event loop behind a weak reference
 * to alive_, so work that runs after the manager is gone is dropped. setup_hotkeys clears old
 * registrations before registering again, and without a facility every method returns early.
 */
#include "hotkey_manager.h"

#include "config/config_manager.h"
#include "logger.h"
#include "main_window/controller_port.h"
#include "platform/hotkey_facility.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <stdexcept>

namespace korvane {
namespace {

// One configurable hotkey: its config key, its default combination, and the member function its
// callback calls.
struct Action {
    const char* name;
    const char* default_hotkey;
    void (HotkeyManager::*operation)();
};

constexpr Action actions[] = {
    {"show_window", "ctrl+alt+a", &HotkeyManager::show_window},
    {"hide_window", "ctrl+alt+h", &HotkeyManager::hide_window},
    {"immediate_lock", "ctrl+alt+l", &HotkeyManager::immediate_lock},
    {"quit_program", "ctrl+alt+q", &HotkeyManager::quit_program},
};

// Single quotes and backslashes get a backslash in front: it's becomes 'it\'s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// {'show_window': 'ctrl+alt+a', ...}
std::string describe(const HotkeyMap& hotkeys) {
    std::string out = "{";
    for (const auto& [name, hotkey] : hotkeys) {
        // A size above 1 means an entry already follows the "{", so the comma goes before every
        // entry but the first.
        if (out.size() > 1)
            out += ", ";
        out += quoted(name) + ": " + quoted(hotkey);
    }
    return out + "}";
}

} // namespace

bool hotkey_facility_available(const Platform& platform) {
    return platform.hotkey_facility != nullptr;
}

HotkeyManager::HotkeyManager(ControllerPort& main_window, HotkeyFacility* facility)
    : main_window_(main_window), facility_(facility) {
    if (facility_)
        setup_hotkeys();
    else
        logger().warning("快捷键需要全局键盘钩子，当前不可用，未注册任何快捷键");
}

HotkeyManager::~HotkeyManager() {
    if (!facility_)
        return;
    try {
        facility_->remove_all();
    } catch (...) {
        // Nothing registered, or the facility has stopped: no callback can come either way.
    }
}

void HotkeyManager::setup_hotkeys() {
    if (!facility_)
        return;
    try {
        const Json stored = main_window_.config_manager().get_hotkeys();
        clear_hotkeys();
        hotkeys_.clear();
        for (const Action& action : actions) {
            const auto entry = stored.find(action.name);
            // A missing key takes the default. A stored value that is not a string is kept as its
            // JSON text, e.g. the number 5 becomes "5", and is registered as written.
            if (entry == stored.end())
                hotkeys_.emplace_back(action.name, action.default_hotkey);
            else
                hotkeys_.emplace_back(action.name,
                                      entry->is_string() ? entry->get<std::string>() : entry->dump());
        }
        for (std::size_t i = 0; i < hotkeys_.size(); ++i) {
            const std::string hotkey = hotkeys_[i].second;
            // A conflict is only logged; registration is still attempted.
            if (_check_hotkey_conflict(hotkey))
                logger().warning("快捷键冲突检测: " + hotkey + " 已被其他程序占用");
            // Each registration has its own try, so one bad combination does not stop the rest.
            try {
                // The callback captures this and the member pointer, and calls the action on the
                // facility's thread.
                facility_->register_hotkey(
                    hotkey, [this, operation = actions[i].operation] { (this->*operation)(); });
            } catch (const std::exception& e) {
                logger().error("注册快捷键 " + hotkey + " 失败: " + e.what());
            }
        }
        // A failure here is not caught per hotkey: it reaches the outer catch and skips both info
        // lines.
        if (!_check_hotkey_conflict(force_exit_hotkey))
            facility_->register_hotkey(force_exit_hotkey, [this] { force_exit(); });
        else
            logger().warning("强制退出快捷键 ctrl+alt+shift+q 已被占用");
        logger().info("快捷键已设置: " + describe(hotkeys_));
        logger().info("强制退出快捷键: ctrl+alt+shift+q");
    } catch (const std::exception& e) {
        logger().error(std::string("设置快捷键失败: ") + e.what());
    }
}

void HotkeyManager::clear_hotkeys() {
    if (!facility_)
        return;
    try {
        facility_->remove_all();
        logger().info("已清除所有快捷键");
    } catch (const NothingRegisteredError&) {
        logger().debug("清除快捷键时出现属性错误，可能是还未注册快捷键");
    } catch (const std::exception& e) {
        logger().error(std::string("清除快捷键失败: ") + e.what());
    }
}

void HotkeyManager::reload_hotkeys() {
    if (!facility_)
        return;
    clear_hotkeys();
    setup_hotkeys();
}

bool HotkeyManager::_check_hotkey_conflict(const std::string& hotkey) const {
    if (!facility_)
        return false;
    try {
        // The comparison is exact text, so "Ctrl+Alt+A" and "ctrl+alt+a" do not count as a
        // conflict.
        for (const std::string& registered : facility_->registrations())
            if (registered == hotkey)
                return true;
    } catch (...) {
        // An unreadable table finds no conflict.
    }
    return false;
}

void HotkeyManager::post(std::string failure_text, std::function<void()> work) {
    try {
        if (!QCoreApplication::instance())
            throw std::runtime_error("no UI loop to post to");
        // failure_text is copied into the closure because post's parameter is gone when the work
        // runs.
        auto run = [alive = std::weak_ptr<int>(alive_), failure_text, work = std::move(work)] {
            if (alive.expired())
                return;
            try {
                work();
            } catch (const std::exception& e) {
                logger().error(failure_text + e.what());
            }
        };
        // A queued invocation runs the closure later, on the application object's thread.
        if (!QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(run), Qt::QueuedConnection))
            throw std::runtime_error("the UI loop did not accept the work");
    } catch (const std::exception& e) {
        logger().error(failure_text + e.what());
    }
}

void HotkeyManager::show_window() {
    logger().info("快捷键触发：显示窗口");
    // Only the port is captured, not the manager, so the work does not depend on the manager still
    // existing.
    post("显示窗口失败: ", [&port = main_window_] {
        port.admin_gate(GateUse::OpenSettings, [&port] { port.show_settings_window(); });
    });
}

void HotkeyManager::hide_window() {
    logger().info("快捷键触发：隐藏窗口");
    post("隐藏窗口失败: ", [&port = main_window_] { port.hide_root(); });
}

void HotkeyManager::immediate_lock() {
    logger().info("快捷键触发：立即锁定");
    post("立即锁定失败: ", [&port = main_window_] { port.immediate_lock(true); });
}

void HotkeyManager::quit_program() {
    logger().info("快捷键触发：退出程序");
    post("快捷键退出失败: ", [&port = main_window_] { port.quit_program_from_hotkey(); });
}

void HotkeyManager::force_exit() {
    logger().info("强制退出程序...");
    // The second safe_exit runs through `port` alone: the first may have taken this manager away.
    post("强制退出出错: ", [this, &port = main_window_] {
        // clear_hotkeys logs its own failures, so this catch mainly sees a throwing safe_exit,
        // which is then called a second time.
        try {
            clear_hotkeys();
            port.safe_exit();
        } catch (const std::exception& e) {
            logger().error(std::string("强制退出出错: ") + e.what());
            port.safe_exit();
        }
    });
}

} // namespace korvane
