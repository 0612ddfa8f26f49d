// Renders each tab of the settings window to a PNG for the README. Run it through
// tests/e2e/screenshots.sh, which gives it a private X server with a window manager.

#include "main_window/settings_ui.h"
#include "main_window/tabs/about_tab.h"
#include "main_window/tabs/schedule_tab.h"
#include "main_window/tabs/scroll_panel.h"
#include "main_window/tabs/system_tab.h"
#include "support/fake_controller.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after the QApplication is built, because its constructor removes the Qt options it
    // recognizes from argc and argv, so only the two folder arguments are left to count.
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_screenshots <resource folder> <output folder>\n");
        return 2;
    }
    korvane::test::prepare_test_environment();
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    // mkpath creates the output folder with any missing parents and succeeds when it already
    // exists.
    QDir().mkpath(output.path());

    // Some content, so the pictures show what the tabs look like in use.
    korvane::test::FakeController controller;
    // Starts from the default weekly schedule and appends one Monday slot, 22:30 to 23:00, so the
    // schedule tab shows an added row.
    korvane::Json schedule = korvane::ConfigManager::default_document()["weekly_schedule"];
    schedule["Monday"].push_back(korvane::Json{{"start", "22:30"}, {"end", "23:00"}});
    controller.store->set_weekly_schedule(schedule);
    // Three days of usage with fractional minutes fill the statistics tab.
    controller.store->update_usage_stats("2024-05-01", 75.9);
    controller.store->update_usage_stats("2024-05-02", 30.6);
    controller.store->update_usage_stats("2024-05-03", 125.5);
    controller.store->set_whitelist_apps({"notepad.exe", "calc.exe", "mspaint.exe"});

    korvane::SettingsUi ui(controller.root(), controller, resources);
    controller.root()->show();
    // Processes pending events first so the grab shows the tab just selected or scrolled; writes
    // tab_<name>.png, prints its path, and answers false when saving fails, which ends the program
    // with 1.
    const auto shoot = [&](const QString& name) {
        QApplication::processEvents();
        const QString file = output.absoluteFilePath(QStringLiteral("tab_%1.png").arg(name));
        if (!controller.root()->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        return true;
    };
    // Both arrays are read by tab position, so their order must follow the tab widget's order; a
    // null entry marks a tab without a scroll panel.
    const char* const names[] = {"schedule", "password", "stats", "whitelist", "system", "about"};
    korvane::ScrollPanel* const scrolled[] = {
        &ui.schedule_tab().scroll_panel(), nullptr, nullptr, nullptr, &ui.system_tab().scroll_panel(),
        &ui.about_tab().scroll_panel()};
    for (int i = 0; i < ui.tab_widget()->count(); ++i) {
        ui.tab_widget()->setCurrentIndex(i);
        if (!shoot(QLatin1String(names[i])))
            return 1;
        // The scrolled tabs once more at their far end.
        if (!scrolled[i])
            continue;
        QScrollBar* bar = scrolled[i]->scroll_area()->verticalScrollBar();
        // The maximum shows the bottom of the panel, saved as <name>_end.
        bar->setValue(bar->maximum());
        if (!shoot(QLatin1String(names[i]) + QStringLiteral("_end")))
            return 1;
    }
    // Every tab was written.
    return 0;
}
