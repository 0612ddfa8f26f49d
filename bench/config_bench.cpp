// What the settings store costs beyond the key derivations its security parameters demand.
// Prints each figure and its ratio to the raw OpenSSL call it is built on.
#include "config/config_manager.h"
#include "config/crypto.h"
#include "logger.h"
#include "support/fakes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using korvane::ConfigManager;
using korvane::Json;

// Median wall time of `runs` calls, in milliseconds.
double median_ms(int runs, const std::function<void()>& work) {
    // Each entry is one call's wall time on the steady clock, so changes to the system clock
    // during a run cannot skew it.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // After sorting, index size/2 is the median: with the default 15 runs it is the eighth of
    // fifteen, and with an even count it is the upper of the two middle values.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    korvane::Logger::setup((folder.path() + "/logs").toStdString());
    korvane::test::FakeSystemInfo info;
    // A run count given as the first argument replaces the default of 15.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;

    const double raw_100k = median_ms(runs, [] { korvane::crypto::pbkdf2_hmac_sha1("p", "s", 100000, 32); });
    const double raw_200k = median_ms(runs, [] { korvane::crypto::pbkdf2_hmac_sha1("p", "s", 200000, 32); });

    // The store lives in the same temporary folder as the logs, so everything it writes goes away
    // with that folder.
    ConfigManager store(folder.path() + "/store", info);
    const double file_key = median_ms(runs, [&] { store._get_file_encryption_key(); });
    const double credential_key = median_ms(runs, [&] { store._get_password_encryption_key(); });
    // This measures saving the document the store holds after construction, before any usage days
    // are added below.
    const double save_default = median_ms(runs, [&] { store.save_config(); });
    // Each run builds a fresh store over the same folder, so it reads back the file the save runs
    // above just wrote.
    const double load = median_ms(runs, [&] { ConfigManager reread(folder.path() + "/store", info); });

    const std::string sealed = store._encrypt_password("correct horse");
    const std::string digest = korvane::crypto::sha256_hex("correct horse");
    const double verify_sealed = median_ms(runs, [&] { store._verify_password("correct horse", sealed); });
    // The plain SHA-256 hex digest is the legacy stored form, so this times the other verification
    // path.
    const double verify_legacy = median_ms(runs, [&] { store._verify_password("correct horse", digest); });

    // Ten years of daily usage figures.
    const QDate first(2015, 1, 1);
    // Adds 3650 daily entries from 2015-01-01, with values cycling from 37.25 to 96.25 every 60
    // days.
    for (int day = 0; day < 3650; ++day)
        store.update_usage_stats(first.addDays(day).toString(Qt::ISODate).toStdString(), 37.25 + day % 60);
    const double save_big = median_ms(runs, [&] { store.save_config(); });

    std::printf("%-44s %9s %9s  %s\n", "operation", "median", "ratio", "goal");
    const auto row = [](const char* name, double ms, double base, const char* goal) {
        // A base of 0 prints a ratio of 0.000x; the legacy-digest row uses this because it has
        // nothing to compare with.
        std::printf("%-44s %7.2f ms %8.3fx  %s\n", name, ms, base > 0 ? ms / base : 0.0, goal);
    };
    row("raw PBKDF2-HMAC-SHA1, 100000 iterations", raw_100k, raw_100k, "");
    row("raw PBKDF2-HMAC-SHA1, 200000 iterations", raw_200k, raw_200k, "");
    row("file-key derivation (vs raw 100k)", file_key, raw_100k, "<= 1.05x");
    row("credential-key derivation (vs raw 200k)", credential_key, raw_200k, "<= 1.05x");
    row("save, default document (vs file key)", save_default, file_key, "<= 1.15x");
    row("load, default document (vs file key)", load, file_key, "<= 1.15x");
    row("save, 3650 usage days (vs file key)", save_big, file_key, "<= 1.3x");
    row("verify sealed credential (vs credential key)", verify_sealed, credential_key, "");
    row("verify legacy digest", verify_legacy, 0, "");
    return 0;
}
