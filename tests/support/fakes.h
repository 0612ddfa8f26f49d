/*
 * Test doubles for the clock, the system identity and process checks, each driven by public fields
 * or setters that a test changes between calls. FakeClock keeps its wall time and its monotonic
 * count apart. set moves only the wall time, so a clock jump can be shown without any monotonic
 * time passing. advance_ms moves both by the same amount.
 */
#pragma once

#include "clock.h"
#include "platform/process_probe.h"
#include "platform/system_info.h"

#include <QDateTime>
#include <set>
#include <stdexcept>
#include <string>

namespace korvane::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 4), QTime(12, 0))) : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    double monotonic_seconds() const override { return monotonic_; }
    void set(const QDateTime& moment) { now_ = moment; }
    void advance_ms(qint64 ms) {
        now_ = now_.addMSecs(ms);
        monotonic_ += ms / 1000.0;
    }
    // Truncates toward zero below a millisecond: 0.0019 s becomes 1 ms.
    void advance_seconds(double seconds) { advance_ms(static_cast<qint64>(seconds * 1000)); }

private:
    QDateTime now_;
    // Starts above zero; advance_ms adds ms / 1000, so 1500 ms turns 1000.0 into 1001.5.
    double monotonic_ = 1000.0;
};

class FakeSystemInfo final : public SystemInfo {
public:
    std::string login = "alice";
    std::string machine = "0123456789abcdef0123456789abcdef";
    std::uint64_t mac = 0x0242ac110002;
    bool login_fails = false;
    bool machine_fails = false;

    std::string login_name() const override {
        if (login_fails)
            throw std::runtime_error("no login name");
        return login;
    }
    std::string machine_identifier() const override {
        if (machine_fails)
            throw std::runtime_error("no machine identifier");
        return machine;
    }
    std::uint64_t hardware_address() const override { return mac; }
};

class FakeProcessProbe final : public ProcessProbe {
public:
    std::int64_t pid = 4242;
    std::set<std::int64_t> running;
    std::int64_t current_pid() const override { return pid; }
    bool is_process_running(std::int64_t other) const override {
        // The range is checked first, so an out-of-range PID throws even if it is listed in
        // running.
        if (other <= 0 || other > 0x7fffffff)
            throw std::out_of_range("PID " + std::to_string(other) + " is out of range");
        return running.count(other) > 0;
    }
};

} // namespace korvane::test
