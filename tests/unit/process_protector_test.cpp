/*
 * Drives ProcessProtector against two shared ConfigManager stores, one with an administrator
 * password and one without, using a fake clock; results are read back as records through
 * LogCapture. _check_lock_screen_status is called directly to pin when it reports that the lock
 * window is gone. That happens only when the schedule says locked, no temporary unlock runs, a
 * password is set and no registered window is still alive. Further tests run the monitoring thread
 * while state changes, stop it before or after start, start it without the process facility, and
 * probe check_facility.
 */
#include "process_protector.h"

#include "config/config_manager.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

using namespace std::chrono_literals;

// The two records one report writes, warning first; tests compare whole sequences or count the
// first line.
const std::vector<std::string> report = {"WARNING - 检测到锁定屏幕已关闭，重新显示",
                                         "INFO - 尝试重新显示锁定屏幕"};

// Every day either without any slot (locked all day) or open all day.
Json week(bool locked) {
    // All seven days are set, so the answer does not depend on which weekday the fake clock shows.
    Json schedule = Json::object();
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        schedule[day] = locked ? Json::array() : Json::array({Json{{"start", "00:00"}, {"end", "23:59"}}});
    return schedule;
}

long count(const std::vector<std::string>& records, const std::string& record) {
    return std::count(records.begin(), records.end(), record);
}

class ProcessProtectorTest : public testing::Test {
protected:
    // Building a store derives the file key, which is slow on purpose: two for the suite.
    static void SetUpTestSuite() {
        // Both stores live in fresh temporary folders and are shared by every test in the suite,
        // so each test stores the weekly schedule it needs first.
        guarded_ =
            std::make_unique<ConfigManager>(test::make_temp_folder(QStringLiteral("protector")), info_);
        guarded_->set_admin_password("admin");
        unguarded_ =
            std::make_unique<ConfigManager>(test::make_temp_folder(QStringLiteral("protector")), info_);
    }
    static void TearDownTestSuite() {
        guarded_.reset();
        unguarded_.reset();
    }

    static inline test::FakeSystemInfo info_;
    static inline std::unique_ptr<ConfigManager> guarded_;   // an administrator password is set
    static inline std::unique_ptr<ConfigManager> unguarded_; // none is
    test::FakeClock clock_;
};

TEST_F(ProcessProtectorTest, ReportsOnlyWhenALockIsDueAndNoLockWindowLives) {
    // none: nothing registered; alive: the registered pointer is still owned here; closed:
    // registered, then its only owner reset; forgotten: replaced by an empty pointer.
    enum class Window { none, alive, closed, forgotten };
    struct Case {
        const char* name;
        bool password;
        bool locked;
        bool temp_unlock;
        Window window;
        bool reports;
    };
    const Case cases[] = {
        {"lock due, no window ever registered", true, true, false, Window::none, true},
        {"lock due, window gone", true, true, false, Window::closed, true},
        {"lock due, window forgotten by the controller", true, true, false, Window::forgotten, true},
        {"lock window open", true, true, false, Window::alive, false},
        {"temporary unlock running", true, true, true, Window::none, false},
        {"allowed time", true, false, false, Window::none, false},
        {"no administrator password", false, true, false, Window::none, false},
    };
    // Both stores start locked all week. An allowed-time row opens its store's week and restores
    // the locked week at the end of that row, so later rows still see it locked.
    guarded_->set_weekly_schedule(week(true));
    unguarded_->set_weekly_schedule(week(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigManager& store = c.password ? *guarded_ : *unguarded_;
        if (!c.locked)
            store.set_weekly_schedule(week(false));
        ProcessProtector protector(store, clock_, true);
        protector.set_temp_unlock_active(c.temp_unlock);
        // window is the only owning pointer, so resetting it below is what turns a registered
        // window into a gone one.
        auto window = std::make_shared<int>(0);
        if (c.window != Window::none)
            protector.set_lock_screen_window(window);
        if (c.window == Window::closed)
            window.reset();
        if (c.window == Window::forgotten)
            protector.set_lock_screen_window({});

        test::LogCapture log;
        protector._check_lock_screen_status();
        // Each row expects either the full two-record report or no record at all.
        EXPECT_EQ(log.records(), c.reports ? report : std::vector<std::string>{});
        if (!c.locked)
            store.set_weekly_schedule(week(true));
    }
}

TEST_F(ProcessProtectorTest, EndingATemporaryUnlockMakesTheLockDueAgain) {
    guarded_->set_weekly_schedule(week(true));
    ProcessProtector protector(*guarded_, clock_, true);
    // The first check is silenced by the unlock and the second is not, so exactly one report
    // appears.
    protector.set_temp_unlock_active(true);
    test::LogCapture log;
    protector._check_lock_screen_status();
    protector.set_temp_unlock_active(false);
    protector._check_lock_screen_status();
    EXPECT_EQ(log.records(), report);
}

// The loop on its thread, while the UI thread changes what it reads: registering and dropping lock
// windows, toggling the temporary unlock and saving schedules. Built for the thread sanitizer too.
TEST_F(ProcessProtectorTest, LoopReportsEveryIntervalWhileTheUiThreadChangesItsState) {
    guarded_->set_weekly_schedule(week(false));
    test::LogCapture log;
    {
        // A 1 ms interval lets the loop check many times while the loop below races it with state
        // changes.
        ProcessProtector protector(*guarded_, clock_, true, 1ms);
        protector.start_monitoring();
        for (int i = 0; i < 4; ++i) {
            auto window = std::make_shared<int>(i);
            protector.set_lock_screen_window(window);
            protector.set_temp_unlock_active(i % 2 == 0);
            guarded_->set_weekly_schedule(week(i % 2 == 0));
            // Each round leaves no window registered, so once the week ends locked with no unlock,
            // every check reports.
            protector.set_lock_screen_window({});
        }
        protector.set_temp_unlock_active(false);
        guarded_->set_weekly_schedule(week(true));
        // Waits for two reports; a loop that never checks fails by the test's time-out.
        while (count(log.records(), report[0]) < 2)
            std::this_thread::sleep_for(5ms);
        protector.stop_monitoring();
    }
    const auto records = log.records();
    ASSERT_GE(records.size(), 2u);
    // The start record must come before any report, and the stop record must appear exactly once
    // however many checks ran.
    EXPECT_EQ(records.front(), "INFO - 进程保护已启动");
    EXPECT_EQ(count(records, "INFO - 进程保护已停止"), 1);
    // Equal counts of the two lines show no report was cut in half by the stop.
    EXPECT_EQ(count(records, report[0]), count(records, report[1]));
}

TEST_F(ProcessProtectorTest, StopWakesTheSleepingLoopWithoutAnotherCheck) {
    guarded_->set_weekly_schedule(week(true));
    struct Case {
        const char* name;
        bool stop_first;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"stop while the loop sleeps", false, {"INFO - 进程保护已启动", "INFO - 进程保护已停止"}},
        {"stop before start: the thread starts and ends at once",
         true,
         {"INFO - 进程保护已停止", "INFO - 进程保护已启动"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        {
            // An interval no test waits out: only the stop can end this loop.
            ProcessProtector protector(*guarded_, clock_, true, std::chrono::hours(1));
            // A stop issued before start is still pending when the thread starts, so the loop ends
            // at once; that is why the stop record precedes the start record here.
            if (c.stop_first)
                protector.stop_monitoring();
            protector.start_monitoring();
            if (!c.stop_first)
                protector.stop_monitoring();
            // is_running is already false right after stop_monitoring returns, before the
            // destructor joins the thread.
            EXPECT_FALSE(protector.is_running());
        } // joins the thread
        EXPECT_EQ(log.records(), c.records);
    }
}

TEST_F(ProcessProtectorTest, WithoutTheFacilityNoThreadRuns) {
    guarded_->set_weekly_schedule(week(true));
    test::LogCapture log;
    {
        // With the process facility marked absent, start only logs a warning and no thread runs;
        // stop still logs its record.
        ProcessProtector protector(*guarded_, clock_, false, 1ms);
        protector.start_monitoring();
        protector.stop_monitoring();
    }
    EXPECT_EQ(log.records(), (std::vector<std::string>{"WARNING - 进程保护需要进程信息功能，未启动",
                                                       "INFO - 进程保护已停止"}));
}

TEST(ProcessProtectorFacility, AvailableWhenTheProbeSeesThisProcess) {
    test::FakeProcessProbe sees_itself;
    sees_itself.running = {sees_itself.pid};
    test::FakeProcessProbe blind;
    test::FakeProcessProbe failing;
    // A pid of -1 is refused by the probe, so the facility counts as missing, as with a probe that
    // sees nothing or with no probe.
    failing.pid = -1; // the probe refuses it
    const std::pair<const ProcessProbe*, bool> cases[] = {
        {&sees_itself, true}, {&blind, false}, {&failing, false}, {nullptr, false}};
    for (const auto& [probe, available] : cases) {
        test::LogCapture log;
        // Only a missing facility logs, with a single warning; an available one stays silent.
        EXPECT_EQ(ProcessProtector::check_facility(probe), available);
        EXPECT_EQ(log.records(),
                  available ? std::vector<std::string>{}
                            : std::vector<std::string>{"WARNING - 进程保护不可用: 缺少进程信息功能"});
    }
}

} // namespace
} // namespace korvane
