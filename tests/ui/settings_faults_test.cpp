// The settings folder failing under a running controller: a folder in the file's place, the folder
// removed, a file in the folder's place, the file system full. Saves that fail are logged and the
// program goes on; nothing written before is damaged, and nothing kept in memory is lost once
// saving works again.
#include "controller_harness.h"
#include "logger.h"
#include "support/log_capture.h"
#include "usage_tracker.h"

#include <QFileInfo>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace korvane {
namespace {

using test::ControllerHarness;
using test::LogCapture;

QDateTime monday(int h, int m) {
    return QDateTime(QDate(2024, 3, 4), QTime(h, m));
}

// Writes beyond `limit` bytes into any file fail with EFBIG, as on a full disk (the signal that
// would end the process is ignored, as a disk full sends none). The log file must stay below it.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

double minutes_in_file(ControllerHarness& h) {
    LogCapture log;
    ConfigManager reread(h.settings_folder(), *h.platform.system_info);
    EXPECT_EQ(log.records().size(), 1u)
        << "the file did not load as it is: " << ::testing::PrintToString(log.records());
    EXPECT_FALSE(QFileInfo::exists(reread.backup_file()));
    return reread.get_usage_stats().value("2024-03-04", 0.0);
}

struct Fault {
    const char* name;
    std::function<void(ControllerHarness&, std::unique_ptr<FileSizeLimit>&)> inject;
    std::function<void(ControllerHarness&, std::unique_ptr<FileSizeLimit>&)> lift;
    bool save_fails;
};

TEST(SettingsFaults, AFailingSettingsFolderCostsNoDataAndNoCrash) {
    const Fault faults[] = {
        {"a folder where the file should be",
         [](ControllerHarness& h, auto&) {
             QFile::remove(h.settings_file());
             QDir().mkpath(h.settings_file());
         },
         [](ControllerHarness& h, auto&) { QDir(h.settings_file()).removeRecursively(); }, true},
        {"the folder removed",
         [](ControllerHarness& h, auto&) { QDir(h.settings_folder()).removeRecursively(); },
         [](ControllerHarness&, auto&) {}, false},
        {"a file where the folder should be",
         [](ControllerHarness& h, auto&) {
             QDir(h.settings_folder()).removeRecursively();
             QFile blocker(h.settings_folder());
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         [](ControllerHarness& h, auto&) { QFile::remove(h.settings_folder()); }, true},
        {"the file system full",
         [](ControllerHarness& h, std::unique_ptr<FileSizeLimit>& limit) {
             // Between the log's size and the settings file's: the log goes on, the save fails.
             const qint64 log_size = QFileInfo(QString::fromStdString(logger().file_path())).size();
             ASSERT_LT(log_size + 64 * 1024, QFileInfo(h.settings_file()).size()) << "pad the settings more";
             limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(log_size + 64 * 1024));
         },
         [](ControllerHarness&, std::unique_ptr<FileSizeLimit>& limit) { limit.reset(); }, true},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ControllerHarness h(QStringLiteral("settings-faults"));
        Json doc =
            test::settings_document(test::every_day(Json::parse(R"([{"start": "08:00", "end": "22:00"}])")));
        // A big document, so that a size limit can sit between the log and the settings file.
        const qint64 log_size = QFileInfo(QString::fromStdString(logger().file_path())).size();
        doc["whitelist_apps"] = Json::array();
        for (qint64 written = 0; written < log_size + 256 * 1024; written += 100)
            doc["whitelist_apps"].push_back(std::string(96, 'a'));
        h.write_settings(doc);
        h.clock.set(monday(9, 0));
        h.start();
        ASSERT_TRUE(h.controller->usage_tracker().is_tracking());
        h.clock.set(monday(9, 5));
        h.controller->usage_checkpoint();
        ASSERT_NEAR(minutes_in_file(h), 5.0, 1e-9);

        std::unique_ptr<FileSizeLimit> limit;
        fault.inject(h, limit);
        h.clock.set(monday(9, 10));
        {
            LogCapture log;
            h.controller->usage_checkpoint();
            const auto records = log.records();
            if (fault.save_fails) {
                ASSERT_EQ(records.size(), 1u) << ::testing::PrintToString(records);
                EXPECT_EQ(records[0].rfind("ERROR - 保存配置文件失败: ", 0), 0u) << records[0];
            } else {
                EXPECT_TRUE(records.empty()) << ::testing::PrintToString(records);
            }
        }
        EXPECT_NEAR(h.controller->config_manager().get_usage_stats().value("2024-03-04", 0.0), 10.0, 1e-9)
            << "the credit is kept in memory";
        EXPECT_TRUE(h.controller->usage_tracker().is_tracking());
        if (QFileInfo(h.settings_file()).isFile())
            EXPECT_NEAR(minutes_in_file(h), fault.save_fails ? 5.0 : 10.0, 1e-9)
                << "what is on disk still loads";

        fault.lift(h, limit);
        h.clock.set(monday(9, 15));
        h.quit();
        EXPECT_NEAR(minutes_in_file(h), 15.0, 1e-9) << "everything kept in memory reached the disk";
    }
}

} // namespace
} // namespace korvane
