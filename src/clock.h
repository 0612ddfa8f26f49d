#pragma once

#include <QDateTime>

namespace korvane {

// Every time-dependent decision asks a Clock, so tests can run a whole day in microseconds.
class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock date and time, millisecond precision.
    virtual QDateTime now() const = 0;
    // Seconds on a clock that never jumps; only differences are meaningful.
    virtual double monotonic_seconds() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    double monotonic_seconds() const override;
};

} // namespace korvane
