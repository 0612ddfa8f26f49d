/*
 * Pins TimeChecker, which reads the weekly schedule from a ConfigManager and answers from a fake
 * clock three questions: whether now is locked, when the next unlock begins and when the current
 * allowed slot ends. Times go through parse_time, which accepts loose digit forms; for anything
 * else it logs an error and yields 00:00. The scenario table asks all three questions at each
 * moment, one millisecond either side of slot edges. This matters because a missing start or end
 * falls back to different values in different operations. Other tests cover English day names
 * under another locale, error logging per call, and rereading the schedule after it changes.
 */
#include "time_checker.h"

#include "config/config_manager.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

// 2024-03-04 is a Monday.
const QDate monday(2024, 3, 4);
const QDate tuesday = monday.addDays(1);
const QDate wednesday = monday.addDays(2);
const QDate sunday = monday.addDays(6);
// next_monday checks that Sunday's tomorrow wraps to the following Monday.
const QDate next_monday = monday.addDays(7);

// Millisecond resolution lets probes sit 1 ms before or after a slot edge.
QDateTime at(const QDate& day, int hour, int minute, int second = 0, int ms = 0) {
    return QDateTime(day, QTime(hour, minute, second, ms));
}

// One slot object in the shape the schedule stores.
Json slot(const char* start, const char* end) {
    return Json{{"start", start}, {"end", end}};
}

// Readable in failure messages, and exact to the millisecond.
std::string shown(const std::optional<QDateTime>& moment) {
    // An empty optional prints "nothing", so a missing time still compares as text with the
    // expected one.
    return moment ? moment->toString(QStringLiteral("ddd yyyy-MM-dd HH:mm:ss.zzz")).toStdString() : "nothing";
}

std::string shown(QTime time) {
    return time.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

class TimeCheckerTest : public testing::Test {
protected:
    // One store for the suite: building one derives the file key, which is slow on purpose.
    static void SetUpTestSuite() {
        store_ = std::make_unique<ConfigManager>(test::make_temp_folder(QStringLiteral("time-checker")),
                                                 system_info_);
    }
    static void TearDownTestSuite() { store_.reset(); }

    static inline test::FakeSystemInfo system_info_;
    static inline std::unique_ptr<ConfigManager> store_;
    test::FakeClock clock_;
    // checker_ is rebuilt for each test over the shared store and that test's own clock.
    TimeChecker checker_{*store_, clock_};
};

TEST_F(TimeCheckerTest, DayNameIsEnglishWhateverTheLocale) {
    const QLocale before;
    // A Chinese default locale shows the day name comes from no locale-aware format; the previous
    // default is put back at the end.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const std::pair<QDate, const char*> cases[] = {
        {monday, "Monday"},
        {tuesday, "Tuesday"},
        {wednesday, "Wednesday"},
        {monday.addDays(3), "Thursday"},
        {monday.addDays(4), "Friday"},
        {monday.addDays(5), "Saturday"},
        {sunday, "Sunday"},
        {next_monday, "Monday"},
        {QDate(2000, 2, 29), "Tuesday"},
    };
    for (const auto& [day, name] : cases) {
        // 23:59:59.999 is the day's last millisecond, so a name taken from a time moved forward
        // even slightly would show the next day.
        clock_.set(at(day, 23, 59, 59, 999));
        EXPECT_EQ(checker_.get_current_day_name(), name) << day.toString(Qt::ISODate).toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(TimeCheckerTest, ParseTimeReadsNumbersLenientlyAndRefusesTheRest) {
    struct Case {
        // A JSON value, because parse_time also receives non-string values and must refuse them.
        Json value;
        std::optional<QTime> expected; // nothing: refused, read as 00:00 with an error record
        // How the error record shows a refused value; left empty for accepted ones.
        std::string logged_as;
    };
    const auto refused = std::nullopt;
    // Accepted forms: a leading plus, surrounding Unicode white space, digits of any decimal
    // script, single underscores between digits, and leading zeros. A minus passes only on a zero
    // hour (-0:30 reads as 00:30). Hours run 0 to 23 and minutes 0 to 59. Refused forms include
    // 24:00, a missing or extra colon, a full-width colon, decimal points, doubled or edge
    // underscores, a sign followed by a sign or space, inner spaces, hex, superscript numerals and
    // every non-string value.
    const std::vector<Case> cases = {
        {"8:5", QTime(8, 5), ""},
        {"+8:05", QTime(8, 5), ""},
        {" 08 : 05 ", QTime(8, 5), ""},
        {"\u3000\t08:05\u00a0\u2003", QTime(8, 5), ""},       // Unicode white space
        {"０８:０５", QTime(8, 5), ""},                       // full-width digits
        {"٠٨:٥٩", QTime(8, 59), ""},                          // Arabic-Indic digits
        {"\U0001D7CE\U0001D7D6:\U0001D7D3", QTime(8, 5), ""}, // beyond UTF-16's single units
        {"-0:30", QTime(0, 30), ""},
        {"0_8:0_0_5", QTime(8, 5), ""},
        {"0000023:059", QTime(23, 59), ""},
        {"00:00", QTime(0, 0), ""},
        {"24:00", refused, "24:00"},
        {"08:60", refused, "08:60"},
        {"-1:30", refused, "-1:30"},
        {"0800", refused, "0800"},
        {"08:00:00", refused, "08:00:00"},
        {"08：00", refused, "08：00"},
        {"", refused, ""},
        {":", refused, ":"},
        {"08:", refused, "08:"},
        {"8.5:00", refused, "8.5:00"},
        {"0__8:00", refused, "0__8:00"},
        {"_8:00", refused, "_8:00"},
        {"8_:00", refused, "8_:00"},
        {"+-8:00", refused, "+-8:00"},
        {"+ 8:00", refused, "+ 8:00"},
        {"0 8:00", refused, "0 8:00"},
        {"0x8:00", refused, "0x8:00"},
        {"²:00", refused, "²:00"}, // a numeral but no decimal digit
        {8, refused, "8"},
        {8.5, refused, "8.5"},
        {nullptr, refused, "null"},
        {true, refused, "true"},
        {Json::array({"08:00"}), refused, "[\"08:00\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const test::LogCapture log;
        // A refused value reads as 00:00, so both outcomes compare against a time.
        const std::string expected = shown(c.expected.value_or(QTime(0, 0)));
        EXPECT_EQ(shown(TimeChecker::parse_time(c.value)), expected);
        if (c.value.is_string()) {
            // String values also go through the std::string overload, which must give the same
            // time and log the same way; so a refused string expects two error records.
            EXPECT_EQ(shown(TimeChecker::parse_time(c.value.get<std::string>())), expected);
        }
        const auto calls = c.value.is_string() ? 2u : 1u;
        const std::vector<std::string> expected_records(c.expected ? 0u : calls,
                                                        "ERROR - 解析时间字符串失败: " + c.logged_as);
        EXPECT_EQ(log.records(), expected_records);
    }
}

// Each scenario stores a week; each probe asks all three questions at one moment, since the
// operations read missing keys differently and must agree on the edges.
TEST_F(TimeCheckerTest, AnswersFollowTodaysSlotsAtFullPrecision) {
    // Named so the is_locked column of each probe reads as locked or allowed.
    const bool locked = true;
    const bool allowed = false;
    const std::optional<QDateTime> none;
    // One moment and the three answers expected there; an empty optional means no time is found.
    struct Probe {
        QDateTime now;
        bool is_locked;
        // next_unlock appears only for locked moments and next_lock only for allowed ones, with
        // one exception. At Monday 23:30 with a start-only slot, the lock test sees the slot, but
        // the unlock search ends it at 22:00 and looks on to Tuesday.
        std::optional<QDateTime> next_unlock;
        std::optional<QDateTime> next_lock;
    };
    // A week to store and the moments probed against it; days are keyed by the same English names
    // get_current_day_name returns.
    struct Scenario {
        const char* name;
        Json week;
        std::vector<Probe> probes;
    };
    // Both slot ends are inclusive. A slot that ends before it starts, such as 22:00-02:00, covers
    // its own day from the start to midnight and from midnight to the end; its lock time after the
    // start falls on the next day. A day without usable slots is locked with no next unlock. After
    // today's last slot, the search looks at tomorrow's earliest start and no further. Among
    // overlapping slots, the first covering one in stored order sets the next lock.
    const std::vector<Scenario> scenarios = {
        {"08:00-22:00, both ends inclusive",
         {{"Monday", {slot("08:00", "22:00")}}, {"Tuesday", {slot("07:00", "09:00")}}},
         {
             {at(monday, 7, 59, 59, 999), locked, at(monday, 8, 0), none},
             {at(monday, 8, 0), allowed, none, at(monday, 22, 0)},
             {at(monday, 22, 0), allowed, none, at(monday, 22, 0)},
             {at(monday, 22, 0, 0, 1), locked, at(tuesday, 7, 0), none},
         }},
        {"22:00-02:00 covers both ends of its own day only",
         {{"Monday", {slot("22:00", "02:00")}}, {"Tuesday", {slot("00:30", "01:30")}}},
         {
             {at(monday, 23, 30), allowed, none, at(tuesday, 2, 0)},
             {at(monday, 22, 0), allowed, none, at(tuesday, 2, 0)},
             {at(monday, 21, 59, 59, 999), locked, at(monday, 22, 0), none},
             {at(monday, 1, 0), allowed, none, at(monday, 2, 0)},
             {at(monday, 2, 0), allowed, none, at(monday, 2, 0)},
             {at(monday, 2, 0, 0, 1), locked, at(monday, 22, 0), none},
             {at(tuesday, 0, 15), locked, at(tuesday, 0, 30), none},
             {at(tuesday, 1, 0), allowed, none, at(tuesday, 1, 30)},
         }},
        {"an empty or missing day is locked and tomorrow is not looked at",
         {{"Monday", Json::array()}, {"Tuesday", {slot("08:00", "22:00")}}},
         {
             {at(monday, 12, 0), locked, none, none},
             {at(wednesday, 12, 0), locked, none, none},
         }},
        {"the earliest later start wins, not the first stored",
         {{"Monday", {slot("14:00", "16:00"), slot("09:00", "11:00")}}},
         {
             {at(monday, 7, 0), locked, at(monday, 9, 0), none},
             {at(monday, 12, 0), locked, at(monday, 14, 0), none},
             {at(monday, 10, 0), allowed, none, at(monday, 11, 0)},
         }},
        {"after today's last slot, tomorrow's earliest start",
         {{"Monday", {slot("08:00", "12:00")}},
          {"Tuesday", {slot("10:00", "12:00"), slot("07:30", "09:00")}}},
         {{at(monday, 13, 0), locked, at(tuesday, 7, 30), none}}},
        {"after today's last slot with tomorrow empty",
         {{"Monday", {slot("08:00", "12:00")}}, {"Tuesday", Json::array()}},
         {{at(monday, 13, 0), locked, none, none}}},
        {"Sunday is followed by Monday, whose starts count and ends do not",
         {{"Sunday", {slot("08:00", "12:00")}},
          {"Monday", {slot("23:00", "06:00"), Json{{"end", "05:00"}}, slot("10:00", "12:00")}}},
         {{at(sunday, 13, 0), locked, at(next_monday, 8, 0), none}}},
        {"the first covering slot in stored order gives the lock",
         {{"Monday", {slot("08:00", "12:00"), slot("11:00", "18:00")}}},
         {
             {at(monday, 11, 30), allowed, none, at(monday, 12, 0)},
             {at(monday, 12, 0, 0, 1), allowed, none, at(monday, 18, 0)},
         }},
        {"missing end: 23:59 for the lock test and lock search, 22:00 for the unlock search",
         {{"Monday", {Json{{"start", "20:00"}}}}, {"Tuesday", {slot("07:00", "08:00")}}},
         {
             {at(monday, 19, 0), locked, at(monday, 20, 0), none},
             {at(monday, 21, 0), allowed, none, at(monday, 23, 59)},
             {at(monday, 23, 30), allowed, at(tuesday, 7, 0), at(monday, 23, 59)},
             {at(monday, 23, 59, 0, 1), locked, at(tuesday, 7, 0), none},
         }},
        {"missing start: 00:00 for the lock test and lock search, 08:00 for the unlock search",
         {{"Monday", {Json{{"end", "06:00"}}}}},
         {
             {at(monday, 5, 0), allowed, none, at(monday, 6, 0)},
             {at(monday, 6, 0, 0, 1), locked, at(monday, 8, 0), none},
             {at(monday, 9, 0), locked, none, none},
         }},
        {"entries that are not objects are skipped",
         {{"Monday", {"08:00", 5, nullptr, Json::array({"08:00", "22:00"}), slot("09:00", "10:00")}},
          {"Tuesday", {"08:00-22:00"}},
          {"Wednesday", {slot("08:00", "22:00")}}},
         {
             {at(monday, 8, 30), locked, at(monday, 9, 0), none},
             {at(monday, 9, 30), allowed, none, at(monday, 10, 0)},
             {at(monday, 11, 0), locked, none, none},
             {at(tuesday, 12, 0), locked, none, none},
         }},
        {"an unreadable end 24:00 is midnight, so the slot runs to the end of the day",
         {{"Monday", {slot("20:00", "24:00")}}},
         {
             {at(monday, 23, 59, 59, 999), allowed, none, at(tuesday, 0, 0)},
             {at(monday, 0, 0), allowed, none, at(monday, 0, 0)},
             {at(monday, 0, 0, 0, 1), locked, at(monday, 20, 0), none},
         }},
        {"a slot whose start equals its end covers one instant",
         {{"Monday", {slot("12:00", "12:00")}}},
         {
             {at(monday, 11, 59, 59, 999), locked, at(monday, 12, 0), none},
             {at(monday, 12, 0), allowed, none, at(monday, 12, 0)},
             {at(monday, 12, 0, 0, 1), locked, none, none},
         }},
    };
    // Each scenario replaces the whole stored week, so days it leaves out are missing and read as
    // locked.
    for (const auto& scenario : scenarios) {
        store_->set_weekly_schedule(scenario.week);
        for (const auto& probe : scenario.probes) {
            SCOPED_TRACE(std::string(scenario.name) + " at " + shown(probe.now));
            clock_.set(probe.now);
            // All three calls see the same clock value, so their answers describe one instant and
            // must agree.
            EXPECT_EQ(checker_.is_locked_time(), probe.is_locked);
            EXPECT_EQ(shown(checker_.get_next_unlock_time()), shown(probe.next_unlock));
            EXPECT_EQ(shown(checker_.get_next_lock_time()), shown(probe.next_lock));
        }
    }
}

TEST_F(TimeCheckerTest, UnreadableValuesAreLoggedOncePerCall) {
    // Start and end both unreadable: the slot shrinks to 00:00:00 exactly.
    store_->set_weekly_schedule(Json{{"Monday", {Json{{"start", 8}, {"end", "24:00"}}}}});
    clock_.set(at(monday, 12, 0));
    // Each of the three operations parses the slot once per call and logs both errors each time,
    // whatever its answer.
    const std::vector<std::string> both = {"ERROR - 解析时间字符串失败: 8",
                                           "ERROR - 解析时间字符串失败: 24:00"};
    {
        const test::LogCapture log;
        EXPECT_TRUE(checker_.is_locked_time());
        EXPECT_EQ(log.records(), both);
    }
    {
        const test::LogCapture log;
        EXPECT_EQ(checker_.get_next_unlock_time(), std::nullopt);
        EXPECT_EQ(log.records(), both);
    }
    {
        const test::LogCapture log;
        EXPECT_EQ(checker_.get_next_lock_time(), std::nullopt);
        EXPECT_EQ(log.records(), both);
    }
    clock_.set(at(monday, 0, 0));
    // At exactly 00:00 the collapsed slot covers now, so the day reads as allowed.
    EXPECT_FALSE(checker_.is_locked_time());
}

// The checker follows a newly stored week at once without any reload call.
TEST_F(TimeCheckerTest, ReadsTheScheduleAfreshOnEveryCall) {
    clock_.set(at(monday, 12, 0));
    store_->set_weekly_schedule(Json{{"Monday", {slot("08:00", "22:00")}}});
    EXPECT_FALSE(checker_.is_locked_time());
    store_->set_weekly_schedule(Json{{"Monday", {slot("13:00", "22:00")}}});
    EXPECT_TRUE(checker_.is_locked_time());
    // The next unlock also follows the new 13:00 start rather than the old 08:00 one.
    EXPECT_EQ(shown(checker_.get_next_unlock_time()), shown(at(monday, 13, 0)));
}

} // namespace
} // namespace korvane
