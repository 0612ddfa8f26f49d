// Settings and key-derivation figures for bench/run.sh, made with this login's real keys.
//   korvane_bench_seed settings FOLDER ADMIN TEMP allowed|forbidden
//       writes an encrypted settings file with sealed passwords and a week that allows the whole
//       day (00:00-23:59) or nothing
//   korvane_bench_seed derivations RUNS
//       prints the median file-key and credential-key derivation times in milliseconds, wall
//       and CPU
#include "config/config_manager.h"
#include "logger.h"
#include "platform/linux/linux_system_info.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using korvane::ConfigManager;
using korvane::Json;

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Median wall time of `runs` calls in milliseconds; `cpu_ms` gets the median CPU time.
template <typename Work> double median_ms(int runs, Work work, double* cpu_ms = nullptr) {
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpu_start = thread_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        work();
        cpu.push_back(thread_cpu_ms() - cpu_start);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    if (cpu_ms)
        *cpu_ms = cpu[cpu.size() / 2];
    return times[times.size() / 2];
}

Json week(bool allowed) {
    Json schedule = Json::object();
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        schedule[day] = allowed ? Json::array({Json{{"start", "00:00"}, {"end", "23:59"}}}) : Json::array();
    return schedule;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    korvane::Logger::setup((scratch.path() + QStringLiteral("/logs")).toStdString());
    const korvane::LinuxSystemInfo info;
    if (argc == 6 && std::strcmp(argv[1], "settings") == 0) {
        ConfigManager store(QString::fromLocal8Bit(argv[2]), info);
        store.set_weekly_schedule(week(std::strcmp(argv[5], "allowed") == 0));
        store.set_admin_password(argv[3]);
        store.set_temp_password(argv[4]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "derivations") == 0) {
        ConfigManager store(scratch.path() + QStringLiteral("/store"), info);
        const int runs = std::max(1, std::atoi(argv[2]));
        double cpu = 0;
        std::printf("file_key_ms %.2f\n", median_ms(
                                              runs, [&] { store._get_file_encryption_key(); }, &cpu));
        std::printf("file_key_cpu_ms %.2f\n", cpu);
        std::printf("credential_key_ms %.2f\n",
                    median_ms(
                        runs, [&] { store._get_password_encryption_key(); }, &cpu));
        std::printf("credential_key_cpu_ms %.2f\n", cpu);
        return 0;
    }
    std::fprintf(stderr, "usage: korvane_bench_seed settings FOLDER ADMIN TEMP allowed|forbidden\n"
                         "       korvane_bench_seed derivations RUNS\n");
    return 2;
}
