/*
 * Checks the report StatsTab builds from the stored usage minutes per date. It has a fixed header,
 * one line per date in hours and minutes, a rule and a total, or a fixed message when nothing is
 * stored. The report is built when the tab is made and rebuilt on refresh. Clearing asks a
 * question first and acts only on yes.
 */
#include "main_window/tabs/stats_tab.h"

#include "settings_test_support.h"
#include "support/fake_controller.h"
#include "support/log_capture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

const std::string rule(50, '-');
// The header has two tabs before the column title, then a 50-dash rule. Date rows use one tab and
// the total line two.
const std::string header = "日期\t\t使用时间（分钟）\n" + rule + "\n";

TEST(StatsTab, ReportOfTheStoredMinutes) {
    // Fractions are cut off: 59.99 shows as 0 h 59 min and 125.5 as 2 h 5 min. In the last case
    // 30.6 + 75.9 = 106.5, so the total is 106 minutes (1 h 46 min), one more than the shown rows'
    // 75 + 30. The total is therefore taken from the raw sum. Dates are listed in string order,
    // whatever order they were stored in.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, double>> stored; // in storing order
        std::string report;
    } cases[] = {
        {"empty", {}, "暂无使用统计数据"},
        {"fractions dropped",
         {{"2024-05-01", 59.99}, {"2024-05-02", 60}, {"2024-05-03", 125.5}},
         header + "2024-05-01\t0小时59分钟\n2024-05-02\t1小时0分钟\n2024-05-03\t2小时5分钟\n" + rule +
             "\n总计:\t\t4小时5分钟\n"},
        {"key order across months",
         {{"2024-10-01", 10}, {"2024-09-30", 20}},
         header + "2024-09-30\t0小时20分钟\n2024-10-01\t0小时10分钟\n" + rule + "\n总计:\t\t0小时30分钟\n"},
        {"total from the sum",
         {{"2024-05-02", 30.6}, {"2024-05-01", 75.9}},
         header + "2024-05-01\t1小时15分钟\n2024-05-02\t0小时30分钟\n" + rule + "\n总计:\t\t1小时46分钟\n"},
    };
    for (const auto& c : cases) {
        FakeController controller;
        for (const auto& [date, minutes] : c.stored)
            controller.store->update_usage_stats(date, minutes);
        QTabWidget tabs;
        StatsTab tab(&tabs, controller);
        EXPECT_EQ(tab.stats_text()->toPlainText().toStdString(), c.report) << c.name;
    }
}

TEST(StatsTab, RefreshShowsLaterSessions) {
    FakeController controller;
    QTabWidget tabs;
    StatsTab tab(&tabs, controller);
    controller.store->update_usage_stats("2024-05-01", 90);
    // Stored after the tab was built, so the report still shows the empty message until refresh.
    EXPECT_EQ(tab.stats_text()->toPlainText(), QStringLiteral("暂无使用统计数据"));
    QTest::mouseClick(tab.refresh_button(), Qt::LeftButton);
    EXPECT_EQ(tab.stats_text()->toPlainText().toStdString(),
              header + "2024-05-01\t1小时30分钟\n" + rule + "\n总计:\t\t1小时30分钟\n");
}

TEST(StatsTab, ClearAsksFirst) {
    for (const bool yes : {true, false}) {
        FakeController controller;
        controller.store->update_usage_stats("2024-05-01", 90);
        QTabWidget tabs;
        StatsTab tab(&tabs, controller);
        const QString report = tab.stats_text()->toPlainText();
        // Queues the answer the fake gives to the next question box.
        controller.fake_dialogs.question_answers.push_back(yes);
        const LogCapture log;

        QTest::mouseClick(tab.clear_button(), Qt::LeftButton);

        EXPECT_THAT(boxes(controller.fake_dialogs),
                    ElementsAre("question: 确认 / 确定要清除所有使用统计数据吗？"));
        if (yes) {
            EXPECT_EQ(controller.store->get_usage_stats(), Json::object());
            EXPECT_EQ(tab.stats_text()->toPlainText(), QStringLiteral("暂无使用统计数据"));
            EXPECT_TRUE(log.contains("INFO - 使用统计已清除"));
        } else {
            EXPECT_EQ(controller.store->get_usage_stats(), (Json{{"2024-05-01", 90}}));
            EXPECT_EQ(tab.stats_text()->toPlainText(), report);
            // Declining must log nothing at all.
            EXPECT_TRUE(log.records().empty());
        }
    }
}

} // namespace
} // namespace korvane::test
