// Saves the settings again and again until it is killed: the crash-safety test kills it at
// random moments and checks that the file it leaves behind always loads.
#include "config/config_manager.h"
#include "logger.h"
#include "support/fakes.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane_save_loop SETTINGS_FOLDER LOG_FOLDER\n");
        return 2;
    }
    korvane::Logger::setup(argv[2]);
    korvane::test::FakeSystemInfo info;
    korvane::ConfigManager store(QString::fromLocal8Bit(argv[1]), info);
    // One save before "ready": on a loaded machine (or under a sanitizer) a kill could otherwise
    // always come before the first save ends, and the test would see no progress at all.
    store.update_usage_stats("2024-03-04", 1.0);
    std::printf("ready\n");
    std::fflush(stdout);
    for (long i = 1;; ++i)
        store.update_usage_stats("2024-03-04", 1.0 + static_cast<double>(i % 7) / 10.0);
}
