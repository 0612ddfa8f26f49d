#include "logger.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

// The hotkey thread, the watchdog and the UI thread log at the same time: every record must
// reach the file whole, on a line of its own, none lost. Built with the tsan preset this also
// shows the logger's locking.
TEST(LoggerConcurrency, RecordsFromSeveralThreadsArriveWholeAndNoneIsLost) {
    constexpr int thread_count = 4;
    constexpr int records_per_thread = 200;
    const std::string filler(300, 'x'); // longer than one write of a careless sink
    test::LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([t, &filler] {
            for (int i = 0; i < records_per_thread; ++i) {
                const std::string text =
                    "thread " + std::to_string(t) + " record " + std::to_string(i) + " " + filler;
                if (i % 2)
                    logger().warning(text);
                else
                    logger().info(text);
            }
        });
    for (auto& thread : threads)
        thread.join();

    std::map<std::string, int> seen;
    for (const std::string& record : log.records())
        ++seen[record];
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(thread_count * records_per_thread));
    for (int t = 0; t < thread_count; ++t)
        for (int i = 0; i < records_per_thread; ++i) {
            const std::string record = std::string(i % 2 ? "WARNING" : "INFO") + " - thread " +
                                       std::to_string(t) + " record " + std::to_string(i) + " " + filler;
            EXPECT_EQ(seen[record], 1) << record;
        }
}

} // namespace
} // namespace korvane
