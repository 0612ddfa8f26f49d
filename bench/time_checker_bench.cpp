// Cost of the schedule questions the lock screen asks every second, on a dense week.
#include "config/config_manager.h"
#include "logger.h"
#include "support/fakes.h"
#include "time_checker.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <utility>

namespace {

using korvane::Json;

const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// 20 half-hour slots a day, 02:00-02:30 .. 21:00-21:30, stored latest first so that a moment in
// the last slot of the day is found only at the end of the list.
Json dense_week() {
    Json week = Json::object();
    for (const char* day : days) {
        Json slots = Json::array();
        for (int hour = 21; hour >= 2; --hour) {
            char start[6];
            char end[6];
            std::snprintf(start, sizeof start, "%02d:00", hour);
            std::snprintf(end, sizeof end, "%02d:30", hour);
            slots.push_back(Json{{"start", start}, {"end", end}});
        }
        week[day] = slots;
    }
    return week;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    korvane::Logger::setup((folder.path() + QStringLiteral("/logs")).toStdString());
    korvane::test::FakeSystemInfo system_info;
    korvane::ConfigManager store(folder.path() + QStringLiteral("/settings"), system_info);
    store.set_weekly_schedule(dense_week());

    korvane::test::FakeClock clock;
    const korvane::TimeChecker checker(store, clock);
    const auto add = [&](const std::string& name, QTime time, auto question) {
        // 2024-03-04 is a Monday.
        const QDateTime now(QDate(2024, 3, 4), time);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&clock, &checker, now, question](benchmark::State& state) {
                                         clock.set(now);
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(question(checker));
                                     });
    };
    // 02:15 is in the last stored slot; 23:00 is after every slot, so every slot of today (and,
    // for the unlock search, of tomorrow) is read.
    const std::pair<const char*, QTime> moments[] = {{"in_last_stored_slot", QTime(2, 15)},
                                                     {"after_all_slots", QTime(23, 0)}};
    for (const auto& [label, time] : moments) {
        add(std::string("is_locked_time/") + label, time, [](const auto& c) { return c.is_locked_time(); });
        add(std::string("get_next_unlock_time/") + label, time,
            [](const auto& c) { return c.get_next_unlock_time(); });
        add(std::string("get_next_lock_time/") + label, time,
            [](const auto& c) { return c.get_next_lock_time(); });
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
