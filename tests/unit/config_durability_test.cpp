/*
 * Stresses the configuration store in two ways. First, a helper process that saves in a loop is
 * killed at random moments, and each reload in this process must read the main file without any
 * fallback. Second, a reader thread queries one day's schedule while the main thread keeps
 * replacing the weekly schedule. Together they check that a killed save leaves a loadable file and
 * that a read never sees a partial schedule.
 */
#include "config/config_manager.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace korvane {
namespace {

TEST(ConfigDurability, AProcessKilledWhileSavingAlwaysLeavesALoadableFile) {
    const QString folder = test::make_temp_folder(QStringLiteral("killed"));
    const QString logs = test::make_temp_folder(QStringLiteral("killed-logs"));
    test::FakeSystemInfo info;
    double last_total = 0;
    // All rounds share one folder, so each helper continues from what the previous round left, and
    // the totals read below can only grow.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(KORVANE_HELPER_DIR "/korvane_save_loop"), {folder, logs});
        // Waits for the helper's first output, so the random delay is measured from a saver that
        // is already running.
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the saver did not start";
        // A save takes about 50 ms: kill somewhere inside one of the next few.
        QThread::msleep(QRandomGenerator::global()->bounded(20, 300));
        child.kill(); // SIGKILL
        child.waitForFinished();

        test::LogCapture log;
        ConfigManager store(folder, info);
        const auto records = log.records();
        // Only the path record is expected; any further record means the file was rejected.
        ASSERT_EQ(records.size(), 1u) << "the load fell back: " << ::testing::PrintToString(records);
        EXPECT_FALSE(QFileInfo::exists(store.backup_file()));
        const double total = store.get_usage_stats().value("2024-03-04", 0.0);
        EXPECT_GE(total, last_total) << "written by one process, read by the next";
        last_total = total;
    }
    EXPECT_GT(last_total, 0.0);
}

// Built with the tsan preset this shows the store's locking; in any build it must not crash.
TEST(ConfigConcurrency, ReadingTheDayScheduleWhileTheScheduleIsReplaced) {
    test::FakeSystemInfo info;
    ConfigManager store(test::make_temp_folder(QStringLiteral("threads")), info);
    const Json a = Json::parse(R"({"Monday": [{"start": "08:00", "end": "09:00"}]})");
    const Json b = Json::parse(R"({"Monday": [{"start": "10:00", "end": "11:00"}, {"start": "12:00", "end": "13:00"}]})");
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            const Json day = store.get_day_schedule("Monday");
            // Each read sees one whole schedule, with one or two slots, never a mix of both and
            // never an empty list.
            EXPECT_TRUE(day.size() == 1 || day.size() == 2) << day.dump();
            ++reads;
        }
    });
    for (int i = 0; i < 6; ++i)
        store.set_weekly_schedule(i % 2 ? a : b);
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    // The last of the six replacements (i = 5, odd) installs a.
    EXPECT_EQ(store.get_day_schedule("Monday"), a["Monday"]);
}

} // namespace
} // namespace korvane
