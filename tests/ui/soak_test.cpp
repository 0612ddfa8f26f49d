// A simulated week on a fake clock with the real controller: random slot layouts (changed once a
// day, as from the settings window), locks by hotkey, temporary, administrator and wrong passwords
// on the lock screen, usage checkpoints, and restarts (orderly or as by a kill, with the program
// down for a while). The test plays the timers itself (lock check every 10 s, the lock screen's
// check every 5 s) and, after every step, holds the controller to a model written from the rules:
// the lock is shown exactly when the rules say, usage credited in memory matches the unlocked time,
// the settings file on disk is whole and holds the document in memory, and every start loads it
// without a fallback. Memory is measured over the second half of the run.
//
// KORVANE_SOAK_SEED and KORVANE_SOAK_DAYS (default 7) choose another run, for a longer soak:
//   KORVANE_SOAK_DAYS=28 QT_QPA_PLATFORM=offscreen ui_tests --gtest_filter='Soak.*'
#include "controller_harness.h"
#include "support/log_capture.h"
#include "usage_tracker.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <unistd.h>

namespace korvane {
namespace {

using test::ControllerHarness;

constexpr const char* day_names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};
constexpr qint64 step_ms = 5000;

struct Slot {
    int start; // minutes of the day
    int end;
};
using Layout = std::array<std::vector<Slot>, 7>;

Layout random_layout(std::mt19937& rng) {
    Layout layout;
    for (auto& day : layout) {
        const int count = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int i = 0; i < count; ++i)
            day.push_back({std::uniform_int_distribution<int>(0, 1439)(rng),
                           std::uniform_int_distribution<int>(0, 1439)(rng)});
    }
    return layout;
}

QString hh_mm(int minutes) {
    return QTime(minutes / 60, minutes % 60).toString(QStringLiteral("HH:mm"));
}

Json to_week(const Layout& layout) {
    Json week = Json::object();
    for (int d = 0; d < 7; ++d) {
        week[day_names[d]] = Json::array();
        for (const Slot& s : layout[d])
            week[day_names[d]].push_back(
                {{"start", hh_mm(s.start).toStdString()}, {"end", hh_mm(s.end).toStdString()}});
    }
    return week;
}

std::string describe(const Layout& layout) {
    std::string out;
    for (int d = 0; d < 7; ++d) {
        out += std::string(day_names[d]).substr(0, 3) + "[";
        for (std::size_t i = 0; i < layout[d].size(); ++i)
            out += (i ? "," : "") + (hh_mm(layout[d][i].start) + "-" + hh_mm(layout[d][i].end)).toStdString();
        out += "] ";
    }
    return out;
}

// The schedule's rule, written apart from the evaluator: today's slots only; a slot covers its
// day from start to end, both included at full precision, or, when its start lies after its end,
// from the start to midnight and from midnight to the end. No covering slot: locked.
bool locked_by(const Layout& layout, const QDateTime& t) {
    const qint64 now = t.time().msecsSinceStartOfDay();
    for (const Slot& s : layout[t.date().dayOfWeek() - 1]) {
        const qint64 a = s.start * 60000LL, b = s.end * 60000LL;
        if (a <= b ? (a <= now && now <= b) : (now >= a || now <= b))
            return false;
    }
    return true;
}

// What the rules say the controller holds. Every operation of the simulation is applied to the
// controller and to this model alike.
class Model final {
public:
    const Layout* layout = nullptr;
    bool running = false;
    bool lock = false;
    qint64 lock_born_step = -1;
    bool manual = false;
    std::optional<QDateTime> temp_end;
    std::optional<QDateTime> session; // start of the running usage session
    std::map<std::string, double> credited;

    void start(const QDateTime& t, qint64 step) {
        running = true;
        lock = manual = false;
        temp_end.reset();
        session.reset();
        check(t, step);
        if (!lock)
            session = t;
    }
    void check(const QDateTime& t, qint64 step) {
        const bool forbidden = locked_by(*layout, t);
        if (temp_end && t >= *temp_end) {
            temp_end.reset();
            end_session(t);
            if (!forbidden)
                session = t;
        }
        if (!temp_end && forbidden) {
            open_lock(t, step);
            manual = false;
        } else if (!forbidden && !temp_end && !manual && lock) {
            close_lock(t);
        }
    }
    void lock_screen_check(const QDateTime& t) {
        if (!locked_by(*layout, t))
            close_lock(t);
    }
    void hotkey_lock(const QDateTime& t, qint64 step) {
        manual = true;
        open_lock(t, step);
    }
    void temp_password(const QDateTime& t) {
        close_lock(t);
        temp_end = t.addSecs(30 * 60);
    }
    void admin_password(const QDateTime& t) { close_lock(t); }
    void checkpoint(const QDateTime& t) {
        if (session) {
            end_session(t);
            session = t;
        }
    }
    void quit(const QDateTime& t) {
        end_session(t);
        running = false;
    }
    void kill() {
        session.reset();
        running = false;
    }

private:
    void open_lock(const QDateTime& t, qint64 step) {
        if (lock)
            return;
        lock = true;
        lock_born_step = step;
        end_session(t);
    }
    void close_lock(const QDateTime& t) {
        if (!lock)
            return;
        lock = false;
        if (!session)
            session = t;
    }
    void end_session(const QDateTime& t) {
        if (!session)
            return;
        credited[session->date().toString(Qt::ISODate).toStdString()] += session->msecsTo(t) / 60000.0;
        session.reset();
    }
};

long resident_kib() {
    long pages_total = 0, pages_resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
            pages_resident = 0;
        std::fclose(statm);
    }
    return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int env_int(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

TEST(Soak, AWeekOfLocksUnlocksAndRestartsFollowsTheRules) {
    const int seed = env_int("KORVANE_SOAK_SEED", 20240304);
    const int days = env_int("KORVANE_SOAK_DAYS", 7);
    std::printf("soak: seed %d, %d days\n", seed, days);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    const auto chance = [&rng](int one_in) {
        return std::uniform_int_distribution<int>(0, one_in - 1)(rng) == 0;
    };

    ControllerHarness h(QStringLiteral("soak"));
    Layout layout = random_layout(rng);
    std::printf("soak: start layout %s\n", describe(layout).c_str());
    h.write_settings(test::settings_document(to_week(layout)));
    ConfigManager(h.settings_folder(), *h.platform.system_info)
        .save_config(); // encrypted, as a saved file is
    auto& hotkeys = static_cast<test::FakeHotkeyFacility&>(*h.platform.hotkey_facility);

    Model model;
    model.layout = &layout;
    const QDateTime begin(QDate(2024, 3, 4), QTime(0, 0));
    const qint64 steps = days * 24LL * 3600 * 1000 / step_ms;
    struct {
        int restarts = 0, kills = 0, hotkey_locks = 0, temp = 0, admin = 0, wrong = 0, layouts = 1, saves = 0;
    } counts;
    QByteArray file_seen;
    QString file_stamp;
    qint64 unlocked_ms = 0; // simulated time the program ran without a lock
    qint64 lost_ms = 0;     // sessions' time since their last credit, lost to kills
    QByteArray file_key;
    long rss_half = 0;

    // Real-time timers would fire at random points of the run: the simulation plays them itself.
    const auto stop_real_timers = [&h] {
        for (QTimer* timer : h.controller->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            timer->stop();
    };
    const auto start_program = [&](const QDateTime& t, qint64 step) {
        test::LogCapture log;
        h.clock.set(t);
        h.start();
        stop_real_timers();
        model.start(t, step);
        for (const std::string& record : log.records())
            for (const char* fallback : {"解密配置文件失败", "读取配置文件失败", "配置文件格式错误",
                                         "已创建默认配置文件", "检测到未加密的配置文件", "保存配置文件失败"})
                ASSERT_EQ(record.find(fallback), std::string::npos)
                    << "the start did not load the file: " << record;
    };
    const auto check_usage = [&](qint64 step) {
        const Json stats = h.controller->config_manager().get_usage_stats();
        ASSERT_EQ(stats.size(), model.credited.size()) << "step " << step << ": " << stats.dump();
        for (const auto& [date, minutes] : model.credited)
            ASSERT_NEAR(stats.value(date, 0.0), minutes, 1e-6) << "step " << step << " " << date;
    };
    // The file whenever it changed (a save renames a new file over it): whole, encrypted, the
    // document held in memory.
    const auto check_file = [&](qint64 step) {
        const QFileInfo info(h.settings_file());
        const QString stamp = QString::number(info.lastModified().toMSecsSinceEpoch()) + "/" +
                              QString::number(info.size()) + "/" +
                              QString::number(info.birthTime().toMSecsSinceEpoch());
        if (stamp == file_stamp)
            return;
        file_stamp = stamp;
        QFile file(h.settings_file());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "step " << step;
        const QByteArray bytes = file.readAll();
        if (bytes == file_seen)
            return;
        file_seen = bytes;
        ++counts.saves;
        ASSERT_TRUE(bytes.startsWith("KV_ENCRYPTED")) << "step " << step;
        if (file_key.isEmpty())
            file_key = h.controller->config_manager()._get_file_encryption_key();
        const QByteArray plain = crypto::aes256_cbc_decrypt(file_key, bytes.mid(12, 16), bytes.mid(28));
        const Json on_disk = Json::parse(plain.toStdString());
        ASSERT_EQ(on_disk, h.controller->config_manager().document()) << "step " << step;
        check_usage(step);
    };

    start_program(begin, 0);
    for (qint64 step = 1; step <= steps; ++step) {
        const QDateTime t = begin.addMSecs(step * step_ms);
        h.clock.set(t);
        if (model.running && !model.lock)
            unlocked_ms += step_ms;

        if (!model.running) {
            if (chance(120)) // down for ten minutes on average
                start_program(t, step);
            if (::testing::Test::HasFatalFailure())
                return;
            continue;
        }

        // What the user and the administrator do, now and then.
        if (chance(6000)) {
            ASSERT_EQ(hotkeys.press("ctrl+alt+l"), 1);
            h.settle();
            model.hotkey_lock(t, step);
            ++counts.hotkey_locks;
        }
        if (model.lock && step > model.lock_born_step) {
            if (chance(600)) {
                h.type_on_lock("temp");
                model.temp_password(t);
                ++counts.temp;
            } else if (chance(3000)) {
                h.type_on_lock("admin");
                model.admin_password(t);
                ++counts.admin;
            } else if (chance(2000)) {
                h.type_on_lock("wrong");
                ++counts.wrong;
            }
        }
        if (t.time() == QTime(12, 0)) {
            layout = random_layout(rng);
            std::printf("soak: day %lld from noon %s\n", begin.daysTo(t) + 1, describe(layout).c_str());
            h.controller->config_manager().set_weekly_schedule(to_week(layout));
            ++counts.layouts;
        }

        // The timers: the lock screen's own check every 5 s (from 5 s after it opened), the lock
        // check every 10 s, the usage checkpoint (every two hours here: each save costs a key
        // derivation, and those are most of this test's run time).
        if (model.lock && step > model.lock_born_step && h.lock_shown()) {
            h.controller->lock_screen()->check_auto_unlock();
            h.settle();
            model.lock_screen_check(t);
        }
        if (step % 2 == 0) {
            h.controller->check_and_lock();
            h.settle();
            model.check(t, step);
        }
        if (step % 1440 == 0) {
            h.controller->usage_checkpoint();
            model.checkpoint(t);
        }
        if (LockScreen* lock = h.controller->lock_screen(); lock && lock->window_exists()) {
            lock->clock_timer()->stop();
            lock->auto_unlock_timer()->stop();
        }

        // Held to the model.
        ASSERT_EQ(h.lock_shown(), model.lock)
            << "step " << step << " at " << t.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(h.controller->usage_tracker().is_tracking(), model.session.has_value()) << "step " << step;
        if (step % 120 == 0)
            check_usage(step);
        check_file(step);
        if (::testing::Test::HasFatalFailure())
            return;
        h.dialogs.calls.clear();

        // Restarts: orderly or as by a kill, the program then down for a while.
        if (chance(5000)) {
            if (chance(2)) {
                h.controller->safe_exit();
                h.settle();
                model.quit(t);
                check_file(step);
            } else {
                if (model.session)
                    lost_ms += model.session->msecsTo(t);
                model.kill();
                ++counts.kills;
            }
            h.kill();
            ++counts.restarts;
        }
        if (step == steps / 2)
            rss_half = resident_kib();
    }
    if (model.running) {
        h.controller->safe_exit();
        h.settle();
        model.quit(begin.addMSecs(steps * step_ms));
        check_usage(steps);
        h.kill();
    }
    const long rss_end = resident_kib();

    // The credited minutes add up to the time the program ran unlocked, less what kills lost.
    double total = 0;
    for (const auto& [date, minutes] : model.credited)
        total += minutes;
    EXPECT_NEAR(total, (unlocked_ms - lost_ms) / 60000.0, 1e-6);
    std::printf("soak: %lld steps, %d layouts, %d restarts (%d as kills), %d hotkey locks, %d temporary, %d "
                "administrator and %d wrong passwords, %d saves checked, %.1f minutes of use credited\n",
                steps, counts.layouts, counts.restarts, counts.kills, counts.hotkey_locks, counts.temp,
                counts.admin, counts.wrong, counts.saves, total);
    std::printf("soak: resident memory %ld KiB at half time, %ld KiB at the end\n", rss_half, rss_end);
    EXPECT_GT(counts.restarts, 0);
    EXPECT_GT(counts.temp, 0);
    EXPECT_GT(counts.hotkey_locks, 0);
    // Generous: a leak of one lock screen per lock would pass it within a week only if tiny.
    EXPECT_LT(rss_end - rss_half, 16 * 1024) << "resident memory grew over the second half";
}

} // namespace
} // namespace korvane
