/*
 * Builds the whole SettingsUi, opens the schedule, system or about tab, and sets its scroll bar to
 * the middle. It then sends one spontaneous wheel event over a chosen widget. The bar must move by
 * whole notches of 120 delta, each worth one unit, a tenth of the viewport height. In the schedule
 * and system tabs, labels, entries and groups keep the wheel. In the about tab, labels and groups
 * scroll the page too.
 */
#include "main_window/settings_ui.h"
#include "main_window/tabs/about_tab.h"
#include "main_window/tabs/schedule_tab.h"
#include "main_window/tabs/scroll_panel.h"
#include "main_window/tabs/system_tab.h"

#include "settings_test_support.h"
#include "support/fake_controller.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

enum class Tab { Schedule, System, About };
enum class Over { Surface, PanelBackground, Label, Entry, Group };

struct WheelCase {
    const char* name;
    Tab tab;
    Over over;
    int delta;
    int units; // positive: down
};

// 120 is one notch up (-1) and -240 is two notches down (+2). 60 and -119 move nothing, and 180
// moves one notch, so partial notches are cut toward zero.
const WheelCase cases[] = {
    {"ScheduleSurfaceOneNotchAway", Tab::Schedule, Over::Surface, 120, -1},
    {"ScheduleSurfaceTwoNotchesToward", Tab::Schedule, Over::Surface, -240, 2},
    {"ScheduleSurfaceHalfNotch", Tab::Schedule, Over::Surface, 60, 0},
    {"ScheduleSurfaceJustBelowANotch", Tab::Schedule, Over::Surface, -119, 0},
    {"ScheduleSurfaceOneAndAHalfNotches", Tab::Schedule, Over::Surface, 180, -1},
    {"SchedulePanelBackground", Tab::Schedule, Over::PanelBackground, -240, 2},
    {"ScheduleLabelDoesNotScroll", Tab::Schedule, Over::Label, -240, 0},
    {"ScheduleEntryDoesNotScroll", Tab::Schedule, Over::Entry, 120, 0},
    {"ScheduleGroupDoesNotScroll", Tab::Schedule, Over::Group, -240, 0},
    {"SystemSurface", Tab::System, Over::Surface, 120, -1},
    {"SystemPanelBackground", Tab::System, Over::PanelBackground, -240, 2},
    {"SystemLabelDoesNotScroll", Tab::System, Over::Label, -240, 0},
    {"AboutSurface", Tab::About, Over::Surface, 120, -1},
    {"AboutLabelOneNotchAway", Tab::About, Over::Label, 120, -1},
    {"AboutLabelTwoNotchesToward", Tab::About, Over::Label, -240, 2},
    {"AboutLabelHalfNotch", Tab::About, Over::Label, 60, 0},
    {"AboutGroup", Tab::About, Over::Group, -240, 2},
    {"AboutPanelBackground", Tab::About, Over::PanelBackground, 120, -1},
};

void PrintTo(const WheelCase& c, std::ostream* os) {
    *os << c.name;
}

class Wheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheel, ScrollsWholeNotchesOverTheRightWidgets) {
    const WheelCase& c = GetParam();
    FakeController controller;
    SettingsUi ui(controller.root(), controller, make_temp_folder(QStringLiteral("resources")));
    // The three tabs sit at indexes 0, 4 and 5 of the tab widget.
    const int index = c.tab == Tab::Schedule ? 0 : c.tab == Tab::System ? 4 : 5;
    ui.tab_widget()->setCurrentIndex(index);
    controller.root()->show();
    // Lets the show and layout settle, so the viewport and scroll range have real sizes.
    QCoreApplication::processEvents();

    ScrollPanel& panel = c.tab == Tab::Schedule ? ui.schedule_tab().scroll_panel()
                         : c.tab == Tab::System ? ui.system_tab().scroll_panel()
                                                : ui.about_tab().scroll_panel();
    QScrollBar* bar = panel.scroll_area()->verticalScrollBar();
    const int unit = panel.unit();
    ASSERT_EQ(unit, panel.scroll_area()->viewport()->height() / 10);
    // Starting from half the maximum, two notches either way must stay inside the range.
    ASSERT_GE(bar->maximum(), 4 * unit) << "the page must be taller than its view";
    const int start = bar->maximum() / 2;
    bar->setValue(start);

    QWidget* target = nullptr;
    QPoint pos;
    switch (c.over) {
    case Over::Surface:
        target = panel.scroll_area()->viewport();
        // Near the viewport's top right corner.
        pos = {target->width() - 2, 2};
        break;
    case Over::PanelBackground:
        target = panel.inner();
        pos = {2, start + 2}; // left of the groups, in the visible part
        // Makes sure the point hits the panel itself, not a child.
        ASSERT_EQ(target->childAt(pos), nullptr);
        break;
    case Over::Label:
        // The first label, entry or group in child order. With pos left unset, the target's centre
        // is used.
        target = panel.inner()->findChildren<QLabel*>().constFirst();
        break;
    case Over::Entry:
        target = panel.inner()->findChildren<QLineEdit*>().constFirst();
        break;
    case Over::Group:
        target = panel.inner()->findChildren<QGroupBox*>().constFirst();
        pos = {target->width() - 2, target->height() / 2}; // the group's own area, right of its rows
        ASSERT_EQ(target->childAt(pos), nullptr);
        break;
    }
    if (pos.isNull())
        pos = target->rect().center();

    wheel(target, pos, c.delta);
    // A widget that keeps the wheel leaves the bar at start, since units is 0.
    EXPECT_EQ(bar->value(), start + c.units * unit);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wheel, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace korvane::test
