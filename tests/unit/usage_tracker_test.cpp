/*
 * Drives UsageTracker against a ConfigManager store and a FakeClock. It checks the minutes each
 * stop or checkpoint returns and the per-date totals left in the store's usage_stats document. One
 * store serves the whole suite and is cleared before every test and every table case, so no case
 * sees another's totals. Each step sets the fake clock before calling the tracker, so the clock
 * holds the moment the tracker reads. The second test compares file bytes, modification time and
 * document to show that calls made without a running session do not rewrite the store.
 */
#include "usage_tracker.h"

#include "config/config_manager.h"
#include "support/fakes.h"
#include "support/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// 2024-03-04 is a Monday.
const QDate monday(2024, 3, 4);
const QDate tuesday = monday.addDays(1);

// Seconds and milliseconds default to zero, so most cases give only hours and minutes.
QDateTime at(const QDate& day, int hour, int minute, int second = 0, int ms = 0) {
    return QDateTime(day, QTime(hour, minute, second, ms));
}

class UsageTrackerTest : public testing::Test {
protected:
    // One store for the suite: building one derives the file key, which is slow on purpose.
    static void SetUpTestSuite() {
        store_ = std::make_unique<ConfigManager>(test::make_temp_folder(QStringLiteral("usage-tracker")),
                                                 system_info_);
    }
    static void TearDownTestSuite() { store_.reset(); }
    // store_ outlives each test, so clearing here keeps totals left by an earlier test out of this
    // one.
    void SetUp() override { store_->clear_usage_stats(); }

    static inline test::FakeSystemInfo system_info_;
    static inline std::unique_ptr<ConfigManager> store_;
    test::FakeClock clock_;
    // Members are built in declaration order and tracker_ is initialised from clock_, so clock_
    // must stay declared above it.
    UsageTracker tracker_{*store_, clock_};
};

TEST_F(UsageTrackerTest, SessionsAreCreditedToTheDateTheyStarted) {
    enum class Op { start, stop, checkpoint, clear_stats };
    struct Step {
        Op op;
        QDateTime at;
        double minutes = 0; // the answer of stop and checkpoint
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Expected usage_stats after the last step, as pairs of date key and total minutes; the
        // key count must match exactly.
        std::vector<std::pair<std::string, double>> stats;
    };
    // Worked examples: a start at 23:55 and a checkpoint at 00:05 the next day credit 10 to the
    // first date and restart the session at 00:05, so the stop at 00:20 credits 15 to the second
    // date; 45.3 seconds after a start gives 45.3 / 60 = 0.755 minutes.
    const std::vector<Case> cases = {
        {"two sessions on one date add up",
         {{Op::start, at(monday, 9, 0)},
          {Op::stop, at(monday, 9, 30), 30},
          {Op::start, at(monday, 10, 0)},
          {Op::stop, at(monday, 10, 15), 15}},
         {{"2024-03-04", 45}}},
        {"a session past midnight goes wholly to its first date",
         {{Op::start, at(monday, 23, 50)}, {Op::stop, at(tuesday, 0, 20), 30}},
         {{"2024-03-04", 30}}},
        {"starting again credits the running session first",
         {{Op::start, at(monday, 8, 0)}, {Op::start, at(monday, 9, 0)}, {Op::stop, at(monday, 9, 30), 30}},
         {{"2024-03-04", 90}}},
        {"fractions of a minute are kept",
         {{Op::start, at(monday, 8, 0)}, {Op::stop, at(monday, 8, 0, 45, 300), 0.755}},
         {{"2024-03-04", 0.755}}},
        {"a clock set back during a session subtracts",
         {{Op::start, at(monday, 10, 0)}, {Op::stop, at(monday, 9, 0), -60}},
         {{"2024-03-04", -60}}},
        {"a checkpoint credits so far and measures on from there",
         {{Op::start, at(monday, 23, 55)},
          {Op::checkpoint, at(tuesday, 0, 5), 10},
          {Op::stop, at(tuesday, 0, 20), 15}},
         {{"2024-03-04", 10}, {"2024-03-05", 15}}},
        {"clearing while a session runs keeps only that session",
         {{Op::start, at(monday, 9, 0)},
          {Op::stop, at(monday, 9, 10), 10},
          {Op::start, at(monday, 9, 30)},
          {Op::clear_stats, at(monday, 9, 40)},
          {Op::stop, at(monday, 9, 50), 20}},
         {{"2024-03-04", 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared again for each case, because the fixture's SetUp runs only once for the whole
        // table.
        store_->clear_usage_stats();
        for (const auto& step : c.steps) {
            clock_.set(step.at);
            switch (step.op) {
            case Op::start:
                tracker_.start_tracking();
                break;
            case Op::stop:
                // DOUBLE_EQ allows for float rounding, as in the 0.755 case.
                EXPECT_DOUBLE_EQ(tracker_.stop_tracking(), step.minutes);
                break;
            case Op::checkpoint:
                EXPECT_DOUBLE_EQ(tracker_.checkpoint(), step.minutes);
                break;
            case Op::clear_stats:
                store_->clear_usage_stats();
                // Clearing empties usage_stats even while a session runs; that session's minutes
                // land only at the later stop.
                EXPECT_EQ(store_->get_usage_stats(), Json::object());
                break;
            }
            // After start and checkpoint the session starts afresh at the step's time; after stop
            // no session remains.
            if (step.op == Op::start || step.op == Op::checkpoint) {
                EXPECT_TRUE(tracker_.is_tracking());
                EXPECT_EQ(tracker_.start_time(), step.at);
            } else if (step.op == Op::stop) {
                EXPECT_FALSE(tracker_.is_tracking());
                EXPECT_EQ(tracker_.start_time(), std::nullopt);
            }
        }
        const Json stats = store_->document().at("usage_stats");
        ASSERT_EQ(stats.size(), c.stats.size()) << stats.dump();
        for (const auto& [date, minutes] : c.stats) {
            // is_number_float rejects a total stored as an integer, so whole totals such as 45
            // must still be kept as floating point.
            ASSERT_TRUE(stats.contains(date) && stats[date].is_number_float()) << stats.dump();
            EXPECT_DOUBLE_EQ(stats[date].get<double>(), minutes) << date;
        }
    }
}

TEST_F(UsageTrackerTest, WithoutASessionNothingIsCreditedOrWritten) {
    struct Snapshot {
        QByteArray bytes;
        QDateTime modified;
        Json document;
    };
    // Takes the raw bytes, the modification time and the parsed document, each of which would show
    // a rewrite.
    const auto snapshot = [] {
        QFile file(store_->config_file());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Snapshot{file.readAll(), QFileInfo(store_->config_file()).lastModified(), store_->document()};
    };
    const auto expect_unchanged = [](const Snapshot& before, const Snapshot& after) {
        // Every save draws a new IV, so any rewrite changes the bytes.
        EXPECT_EQ(after.bytes, before.bytes);
        EXPECT_EQ(after.modified, before.modified);
        EXPECT_EQ(after.document, before.document);
    };

    EXPECT_FALSE(tracker_.is_tracking());
    EXPECT_EQ(tracker_.start_time(), std::nullopt);
    // Taken before any session, so the stop and checkpoint below must leave the store exactly as
    // created.
    const Snapshot fresh = snapshot();
    clock_.set(at(monday, 9, 0));
    // With no session running, stop and checkpoint both return 0 and credit nothing.
    EXPECT_EQ(tracker_.stop_tracking(), 0.0);
    EXPECT_EQ(tracker_.checkpoint(), 0.0);
    expect_unchanged(fresh, snapshot());

    tracker_.start_tracking();
    clock_.set(at(monday, 9, 30));
    EXPECT_DOUBLE_EQ(tracker_.stop_tracking(), 30);
    const Snapshot after_first_stop = snapshot();
    // A real stop does save, which shows that the byte comparison can detect a rewrite.
    EXPECT_NE(after_first_stop.bytes, fresh.bytes);
    clock_.set(at(monday, 10, 0));
    // The first stop ended the session, so a second stop at 10:00 has nothing to credit.
    EXPECT_EQ(tracker_.stop_tracking(), 0.0);
    EXPECT_EQ(tracker_.checkpoint(), 0.0);
    expect_unchanged(after_first_stop, snapshot());
    EXPECT_FALSE(tracker_.is_tracking());
}

} // namespace
} // namespace korvane
