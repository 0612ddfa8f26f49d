/*
 * Exercises ScheduleTab against a FakeController's store: loading stored slots into per-day rows,
 * adding and removing rows, and saving. A save writes all seven days as arrays of start/end
 * objects, holding the texts as typed. The time checker sees a change only once it is saved.
 * rows_of flattens a day's rows into "start-end" strings, so row contents compare as one list.
 */
#include "main_window/tabs/schedule_tab.h"

#include "settings_test_support.h"
#include "support/fake_controller.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

// The day's rows as "start-end".
std::vector<std::string> rows_of(const ScheduleTab& tab, const std::string& day) {
    std::vector<std::string> out;
    for (const ScheduleTab::TimeRow& row : tab.time_inputs().at(day))
        out.push_back((row.start->text() + QLatin1Char('-') + row.end->text()).toStdString());
    return out;
}

Json slot(const char* start, const char* end) {
    return Json{{"start", start}, {"end", end}};
}

TEST(ScheduleTab, ShowsTheStoredSlotsAndSavesAllSevenDays) {
    FakeController controller;
    // A single slot object, a slot without its end, an empty day; the other days absent.
    controller.store->set_weekly_schedule(
        Json{{"Monday", slot("07:30", "09:00")},
             {"Tuesday", Json::array({Json{{"start", "10:00"}}, slot("13:00", "14:00")})},
             {"Wednesday", Json::array()}});
    QTabWidget tabs;
    ScheduleTab tab(&tabs, controller);

    QStringList titles;
    // findChildren lists the groups in child order, so this also fixes the page's day order.
    for (const QGroupBox* group : tabs.widget(0)->findChildren<QGroupBox*>())
        titles << group->title();
    EXPECT_EQ(titles,
              (QStringList{"Monday (星期一)", "Tuesday (星期二)", "Wednesday (星期三)", "Thursday (星期四)",
                           "Friday (星期五)", "Saturday (星期六)", "Sunday (星期日)"}));
    EXPECT_THAT(rows_of(tab, "Monday"), ElementsAre("07:30-09:00"));
    // The slot without an end is shown with 22:00 as its end, and it stays ahead of the complete
    // slot, in stored order.
    EXPECT_THAT(rows_of(tab, "Tuesday"), ElementsAre("10:00-22:00", "13:00-14:00"));
    // Absent days and empty days alike get no rows.
    for (const char* day : {"Wednesday", "Thursday", "Sunday"})
        EXPECT_TRUE(rows_of(tab, day).empty()) << day;

    // The capture starts just before the click, so it sees only the save's log lines.
    const LogCapture log;
    QTest::mouseClick(tab.save_button(), Qt::LeftButton);

    // Monday's single object is saved as a one-element array, and Tuesday keeps the filled-in
    // 22:00. Every absent day becomes an empty array.
    const Json expected = {{"Monday", Json::array({slot("07:30", "09:00")})},
                           {"Tuesday", Json::array({slot("10:00", "22:00"), slot("13:00", "14:00")})},
                           {"Wednesday", Json::array()},
                           {"Thursday", Json::array()},
                           {"Friday", Json::array()},
                           {"Saturday", Json::array()},
                           {"Sunday", Json::array()}};
    // Compared as serialized text, so each day's layout must match exactly.
    EXPECT_EQ(controller.store->document()["weekly_schedule"].dump(), expected.dump());
    EXPECT_TRUE(log.contains("INFO - 时间计划已更新"));
    EXPECT_THAT(boxes(controller.fake_dialogs), ElementsAre("information: 成功 / 时间设置已保存！"));
}

TEST(ScheduleTab, AddedRowsGoBelowAndAreSavedInOrder) {
    FakeController controller; // default schedule: Monday 08:00-22:00
    QTabWidget tabs;
    ScheduleTab tab(&tabs, controller);
    // The first row is edited before the adds to show that added rows do not copy it: each new row
    // is 08:00-22:00 and goes below.
    retype(tab.time_inputs().at("Monday")[0].end, QStringLiteral("12:00"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(tab.add_button("Monday"), Qt::LeftButton);

    EXPECT_THAT(rows_of(tab, "Monday"),
                ElementsAre("08:00-12:00", "08:00-22:00", "08:00-22:00", "08:00-22:00"));
    // Called directly rather than by a click. The save still writes every day, as Saturday shows.
    tab.save_time_schedule();
    EXPECT_EQ(controller.store->get_day_schedule("Monday").dump(),
              Json::array({slot("08:00", "12:00"), slot("08:00", "22:00"), slot("08:00", "22:00"),
                           slot("08:00", "22:00")})
                  .dump());
    // Saturday was never touched and keeps its default slot.
    EXPECT_EQ(controller.store->get_day_schedule("Saturday").dump(),
              Json::array({slot("09:00", "23:00")}).dump());
}

TEST(ScheduleTab, DeletingRemovesThatRowOnlyAndAnEmptyDaySavesAsEmptyList) {
    FakeController controller;
    Json schedule = ConfigManager::default_document()["weekly_schedule"];
    schedule["Monday"] = Json::array({slot("08:00", "12:00"), slot("08:00", "12:00")});
    controller.store->set_weekly_schedule(schedule);
    QTabWidget tabs;
    ScheduleTab tab(&tabs, controller);

    // Copied before any removal, so the surviving row can later be matched by its widgets.
    const ScheduleTab::TimeRow second = tab.time_inputs().at("Monday")[1];
    QTest::mouseClick(tab.time_inputs().at("Monday")[0].remove, Qt::LeftButton);
    QTest::mouseClick(tab.time_inputs().at("Sunday")[0].remove, Qt::LeftButton);
    // Flushes pending deleteLater requests, so the removed rows' widgets are really gone before
    // the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(tab.time_inputs().at("Monday").size(), 1u);
    EXPECT_EQ(tab.time_inputs().at("Monday")[0].row, second.row); // the other equal row stays
    EXPECT_TRUE(tab.time_inputs().at("Sunday").empty());
    retype(second.end, QStringLiteral("13:00")); // still a live entry

    tab.save_time_schedule();
    EXPECT_EQ(controller.store->get_day_schedule("Monday").dump(),
              Json::array({slot("08:00", "13:00")}).dump());
    // A day whose last row was removed is stored as an empty array, not dropped.
    EXPECT_EQ(controller.store->document()["weekly_schedule"]["Sunday"], Json::array());
}

TEST(ScheduleTab, TextsAreSavedExactlyAsTyped) {
    // Out-of-range, non-time, empty, padded and reversed texts. None is rejected or normalised.
    const std::vector<std::pair<QString, QString>> typed{
        {"8:00", "25:00"}, {"abc", ""}, {"22:00", "07:00"}, {" 09:00 ", "10:00"}, {"13:00", "12:00"}};
    FakeController controller;
    QTabWidget tabs;
    ScheduleTab tab(&tabs, controller);
    // Starts at 1 because the default Wednesday already has one row: four clicks give the five
    // rows filled below.
    for (std::size_t i = 1; i < typed.size(); ++i)
        QTest::mouseClick(tab.add_button("Wednesday"), Qt::LeftButton);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        retype(tab.time_inputs().at("Wednesday")[i].start, typed[i].first);
        retype(tab.time_inputs().at("Wednesday")[i].end, typed[i].second);
    }
    tab.save_time_schedule();

    Json expected = Json::array();
    for (const auto& [start, end] : typed)
        expected.push_back(Json{{"start", start.toStdString()}, {"end", end.toStdString()}});
    EXPECT_EQ(controller.store->get_day_schedule("Wednesday").dump(), expected.dump());
    // Still the success box, so the save does not validate the texts.
    EXPECT_THAT(boxes(controller.fake_dialogs), ElementsAre("information: 成功 / 时间设置已保存！"));
}

TEST(ScheduleTab, ASavedScheduleIsInForceAtTheNextCheck) {
    FakeController controller; // the fake clock stands on Monday 12:00
    QTabWidget tabs;
    ScheduleTab tab(&tabs, controller);
    ASSERT_FALSE(controller.time_checker().is_locked_time());

    // With Monday's span now starting at 13:00, noon falls outside it. Once stored, the checker
    // must report that as locked.
    retype(tab.time_inputs().at("Monday")[0].start, QStringLiteral("13:00"));
    EXPECT_FALSE(controller.time_checker().is_locked_time()); // nothing stored before the save
    QTest::mouseClick(tab.save_button(), Qt::LeftButton);
    EXPECT_TRUE(controller.time_checker().is_locked_time());
}

} // namespace
} // namespace korvane::test
