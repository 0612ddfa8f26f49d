/*
 * Exercises SingleInstance, which guards start-up with a .lock file in the resource folder holding
 * a process id. It also exercises app_main, which runs that guard, builds a Controller through a
 * factory, runs it and cleans the lock up. A fake process probe decides which ids count as
 * running, and a fake clock sets the lock file's age. The table test covers each state the lock
 * can be in before a check. The entry test pins the full log sequence for a normal end, a failing
 * factory, a failing run and a second instance.
 */
#include "app_main.h"
#include "single_instance.h"
#include "support/fakes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace korvane {
namespace {

using test::FakeClock;
using test::FakeProcessProbe;
using test::LogCapture;

class SingleInstanceTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so no lock file carries over between tests.
    QString folder = test::make_temp_folder(QStringLiteral("resources"));
    QString lock = folder + QStringLiteral("/.lock");
    FakeProcessProbe probe;
    FakeClock clock{QDateTime::currentDateTime()};
    // guard is declared last because members initialize in declaration order, and it needs folder,
    // probe and clock already built.
    SingleInstance guard{folder, probe, clock};

    // Writes the content, then stamps the modification time age_seconds before the fake clock's
    // now; a negative age puts it in the future.
    void write_lock(const QByteArray& content, qint64 age_seconds = 3600) {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // setFileTime acts on an open file, hence the reopen after writing.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(clock.now().addSecs(-age_seconds), QFileDevice::FileModificationTime));
    }
    QByteArray lock_content() {
        QFile file(lock);
        // An absent file reads as "<missing>", so it cannot be mistaken for an empty lock.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(SingleInstanceTest, Outcomes) {
    // Throughout the table only pid 777 counts as running.
    probe.running = {777};
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // nullopt: no lock file
        qint64 age_seconds;
        bool result;
        std::vector<std::string> records;
        QByteArray content_after;
    };
    // A live pid blocks start, and so does unreadable content under 60 s old or stamped in the
    // future. A dead pid, or text 60 s old, is replaced by 4242. A pid too large to fit logs an
    // error, yet start goes ahead and the file stays untouched.
    const Case cases[] = {
        {"no file", std::nullopt, 0, true, {}, "4242"},
        {"running PID", "777", 3600, false, {"WARNING - 程序已在运行中"}, "777"},
        {"stale PID", "555", 0, true, {"INFO - 发现残留的锁文件，进程 555 已不存在，将清理"}, "4242"},
        {"white space and a line end around the PID", " \t777\r\n", 0, false, {"WARNING - 程序已在运行中"},
         " \t777\r\n"},
        {"empty file, 59 s old", "", 59, false, {"WARNING - 程序已在运行中"}, ""},
        {"text, 60 s old", "abc", 60, true, {}, "4242"},
        {"text, modified in the future", "abc", -120, false, {"WARNING - 程序已在运行中"}, "abc"},
        {"PID too large", "99999999999999999999", 0, true, {"ERROR - 检查单实例失败: PID 99999999999999999999 is out of range"},
         "99999999999999999999"},
        {"PID beyond the platform's range", "4294967296", 0, true,
         {"ERROR - 检查单实例失败: PID 4294967296 is out of range"}, "4294967296"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts with no lock file, since the row before may have left one.
        QFile::remove(lock);
        if (c.content)
            write_lock(*c.content, c.age_seconds);
        LogCapture log;
        EXPECT_EQ(guard.check_single_instance(), c.result);
        EXPECT_EQ(log.records(), c.records);
        EXPECT_EQ(lock_content(), c.content_after);
    }
}

TEST_F(SingleInstanceTest, AnUnwritableResourceFolderStillStarts) {
    // The lock cannot be created under a folder that does not exist; the check logs one error and
    // still allows start.
    const SingleInstance nowhere(folder + QStringLiteral("/missing/deeper"), probe, clock);
    LogCapture log;
    EXPECT_TRUE(nowhere.check_single_instance());
    ASSERT_EQ(log.records().size(), 1u);
    // Only the prefix is pinned; the rest of the error text is not.
    EXPECT_EQ(log.records()[0].rfind("ERROR - 检查单实例失败: ", 0), 0u) << log.records()[0];

    LogCapture cleanup_log;
    nowhere.cleanup_lock();
    EXPECT_TRUE(cleanup_log.records().empty()) << "only a debug record, below the threshold";
}

TEST_F(SingleInstanceTest, CleanupDeletesWhateverPidTheFileHolds) {
    write_lock("12345");
    LogCapture log;
    // Cleanup removes the file without comparing its pid with any running process.
    guard.cleanup_lock();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(log.records(), (std::vector<std::string>{"INFO - 锁文件已清理"}));
}

class FakeController final : public Controller {
public:
    explicit FakeController(bool run_fails) : run_fails_(run_fails) {}
    void run() override {
        if (run_fails_)
            throw std::runtime_error("loop broke");
    }

private:
    bool run_fails_;
};

TEST_F(SingleInstanceTest, EntryLogSequences) {
    struct Case {
        const char* name;
        int factory; // 0: works, 1: constructor throws, 2: run throws
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"normal end", 0,
         {"INFO - 开始主程序...", "INFO - 创建主窗口...", "INFO - 主窗口创建成功", "INFO - 开始运行...",
          "INFO - 程序运行结束", "INFO - 清理锁文件...", "INFO - 锁文件已清理"}},
        {"constructor fails", 1,
         {"INFO - 开始主程序...", "INFO - 创建主窗口...",
          "CRITICAL - 程序运行出错: no display\nError details: std::runtime_error: no display",
          "INFO - 清理锁文件...", "INFO - 锁文件已清理"}},
        {"run fails", 2,
         {"INFO - 开始主程序...", "INFO - 创建主窗口...", "INFO - 主窗口创建成功", "INFO - 开始运行...",
          "CRITICAL - 程序运行出错: loop broke\nError details: std::runtime_error: loop broke",
          "INFO - 清理锁文件...", "INFO - 锁文件已清理"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lock);
        LogCapture log;
        // The factory runs after the guard has claimed the lock. A throw from it is logged as
        // critical just like a throw from run, and each case still cleans the lock and returns 0.
        const int status = app_main(guard, [&]() -> std::unique_ptr<Controller> {
            if (c.factory == 1)
                throw std::runtime_error("no display");
            return std::make_unique<FakeController>(c.factory == 2);
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(log.records(), c.records);
        EXPECT_FALSE(QFileInfo::exists(lock));
    }

    // With the lock held by a running pid, app_main returns 1 without calling the factory and
    // leaves the other instance's file as it was.
    probe.running = {777};
    write_lock("777");
    LogCapture log;
    bool constructed = false;
    EXPECT_EQ(app_main(guard, [&]() -> std::unique_ptr<Controller> {
                  constructed = true;
                  return nullptr;
              }),
              1);
    EXPECT_FALSE(constructed);
    EXPECT_EQ(log.records(), (std::vector<std::string>{"INFO - 开始主程序...", "WARNING - 程序已在运行中",
                                                       "INFO - 检测到其他实例，退出"}));
    EXPECT_EQ(lock_content(), "777") << "the other instance's file is left alone";
}

} // namespace
} // namespace korvane
