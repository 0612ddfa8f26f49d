// The wall clock jumping forward and back (set by hand, a time-zone change, a resume) across a slot
// edge and across midnight, seen by the controller's lock check on a fake clock: the lock follows
// the schedule of the moment the clock shows, and usage is credited by the documented rule, the
// difference of two wall-clock readings credited to the date the stretch started.
#include "controller_harness.h"
#include "usage_tracker.h"

#include <map>

namespace korvane {
namespace {

using test::ControllerHarness;

QDateTime at(int day, int h, int m, int s = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s));
}

// Monday 4 March has one slot running past midnight, 20:00-02:00 (so Monday 00:00-02:00 and
// 20:00-24:00); every other day 08:00-22:00. Tuesday's early hours follow Tuesday's own list.
Json week() {
    Json days = test::every_day(Json::parse(R"([{"start": "08:00", "end": "22:00"}])"));
    days["Monday"] = Json::parse(R"([{"start": "20:00", "end": "02:00"}])");
    return days;
}

struct Step {
    QDateTime clock; // the clock shows this at the next lock check
    bool locked;     // the lock shown after that check
    bool checkpoint; // the 5-minute usage credit runs after the check
};

struct JumpCase {
    const char* name;
    QDateTime start;
    std::vector<Step> steps;
    QDateTime quit;
    std::map<std::string, double> minutes;
};

TEST(ClockJumps, LockDecisionsFollowTheClockAndUsageTheDocumentedRule) {
    const JumpCase cases[] = {
        {"forward and back across a slot's end",
         at(5, 21, 50),
         {{at(5, 22, 30), true, false},    // forward past 22:00: 40 minutes of use end here
          {at(5, 21, 55), false, false},   // back into the slot: unlocked, a new session
          {at(5, 22, 0, 0), false, false}, // the end instant is still allowed
          {at(5, 22, 0, 1), true, false}}, // one second later locked: 5 min 1 s more
         at(5, 22, 10),
         {{"2024-03-05", 40.0 + 5.0 + 1.0 / 60.0}}},
        {"forward and back across midnight",
         at(4, 23, 50),
         {{at(5, 0, 30), true, false},   // Tuesday 00:30 is Tuesday's (locked), not Monday's slot
          {at(4, 23, 55), false, false}, // back to Monday night: allowed again
          {at(5, 8, 0), false, false}},  // forward into Tuesday's slot: still allowed
         at(5, 8, 30),
         // 40 minutes up to the lock; the later session runs Monday 23:55 to Tuesday 08:30 and,
         // started on Monday, all goes to Monday, the jump over the night included.
         {{"2024-03-04", 40.0 + 515.0}}},
        {"back during a session",
         at(5, 10, 0),
         {{at(5, 10, 30), false, true},  // 30 minutes credited
          {at(5, 10, 10), false, true}}, // set back 20 minutes: -20 credited, as documented
         at(5, 10, 20),
         // The day's total is the time the clock moved on while unlocked: 10:00 to 10:20.
         {{"2024-03-05", 20.0}}},
        {"back across midnight into a locked night",
         at(5, 9, 0),
         {{at(4, 23, 0), false, false}, // Monday 23:00 lies in Monday's slot: no lock
          {at(4, 19, 0), true, false}}, // Monday 19:00 does not: locked, the session ends
         at(4, 19, 30),
         // The session started Tuesday 09:00 and ended at Monday 19:00 by the clock: -840 minutes,
         // credited to Tuesday, as the rule says of a clock set back (see the note of the report).
         {{"2024-03-05", -840.0}}},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHarness h(QStringLiteral("clock-jumps"));
        h.write_settings(test::settings_document(week()));
        h.clock.set(c.start);
        h.start();
        ASSERT_FALSE(h.lock_shown());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.clock.toString(Qt::ISODate).toStdString());
            h.clock.set(step.clock);
            h.controller->check_and_lock();
            h.settle();
            if (step.checkpoint)
                h.controller->usage_checkpoint();
            EXPECT_EQ(h.lock_shown(), step.locked);
            EXPECT_EQ(h.controller->usage_tracker().is_tracking(), !step.locked) << "locked time is not use";
        }
        h.clock.set(c.quit);
        h.quit();
        ConfigManager reread(h.settings_folder(), *h.platform.system_info);
        const Json stats = reread.get_usage_stats();
        std::map<std::string, double> minutes;
        for (const auto& [date, value] : stats.items())
            minutes[date] = value.get<double>();
        ASSERT_EQ(minutes.size(), c.minutes.size()) << ::testing::PrintToString(minutes);
        for (const auto& [date, expected] : c.minutes)
            EXPECT_NEAR(minutes[date], expected, 1e-9) << date;
    }
}

} // namespace
} // namespace korvane
