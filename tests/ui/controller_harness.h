#pragma once

#include "config/config_manager.h"
#include "config/crypto.h"
#include "config/json_text.h"
#include "lock_screen.h"
#include "main_window/main_window.h"
#include "platform/platform.h"
#include "support/fake_dialogs.h"
#include "support/fake_hotkey_facility.h"
#include "support/fakes.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace korvane::test {

// The settings, log and resource folders below one temporary folder.
class HarnessFolders final : public AppFolders {
public:
    explicit HarnessFolders(QString base) : base_(std::move(base)) {}
    QString log_folder() const override { return base_ + "/logs"; }
    QString settings_folder() const override { return base_ + "/settings"; }
    QString resource_folder() const override { return base_ + "/resources"; }

private:
    QString base_;
};

class NoCommands final : public CommandRunner {
public:
    int run_and_wait(const QString&, const QStringList&) override {
        ADD_FAILURE() << "no test may start a program";
        return 0;
    }
};

// A week whose every day holds `slots`.
inline Json every_day(const Json& slots) {
    Json week = Json::object();
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        week[day] = slots;
    return week;
}

// Passwords "admin" and "temp", answer "1990", as legacy digests (which the store accepts).
inline Json settings_document(const Json& week) {
    Json doc = ConfigManager::default_document();
    doc["admin_password"] = crypto::sha256_hex("admin");
    doc["temp_password"] = crypto::sha256_hex("temp");
    doc["emergency_answer"] = crypto::sha256_hex("1990");
    doc["weekly_schedule"] = week;
    return doc;
}

// The real controller over temporary folders, a fake clock and scripted dialogs. It can be ended
// in order (quit) or dropped as by a kill, and built again over the same settings folder.
class ControllerHarness {
public:
    explicit ControllerHarness(const QString& name, StartupFacilities facilities = {false, true})
        : base(make_temp_folder(name)), facilities_(facilities) {
        platform.system_info = std::make_unique<FakeSystemInfo>();
        platform.process_probe = std::make_unique<FakeProcessProbe>();
        platform.folders = std::make_unique<HarnessFolders>(base);
        platform.command_runner = std::make_unique<NoCommands>();
        platform.hotkey_facility = std::make_unique<FakeHotkeyFacility>();
        QDir().mkpath(settings_folder());
        QDir().mkpath(resource_folder());
    }
    ~ControllerHarness() {
        if (controller && controller->root())
            controller->safe_exit();
        settle();
        controller.reset();
    }

    QString settings_folder() const { return platform.folders->settings_folder(); }
    QString resource_folder() const { return platform.folders->resource_folder(); }
    QString settings_file() const { return settings_folder() + "/st.pt"; }

    void write_settings(const Json& doc) {
        QFile file(settings_file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(to_settings_text(doc)));
    }

    void start() {
        controller = std::make_unique<MainWindow>(platform, clock, dialogs, resource_folder(), facilities_);
    }
    // The orderly end: the shutdown sequence credits the running session.
    void quit() {
        controller->safe_exit();
        settle();
        controller.reset();
    }
    // As a kill: nothing of the shutdown sequence runs, the running session is lost.
    void kill() {
        controller.reset();
        settle();
    }

    bool lock_shown() const {
        LockScreen* lock = controller->lock_screen();
        return lock && lock->window_exists() && !lock->is_hidden();
    }
    void type_on_lock(const QString& text) {
        QLineEdit* field = controller->lock_screen()->password_field();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Lets deferred deletions and posted work run, as the UI loop would.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QString base;
    FakeClock clock;
    FakeDialogs dialogs;
    Platform platform;
    std::unique_ptr<MainWindow> controller;

private:
    StartupFacilities facilities_;
};

} // namespace korvane::test
