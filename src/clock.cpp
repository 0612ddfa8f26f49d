/*
 * Real Clock: Qt's local wall time, and steady_clock seconds as a double for measuring intervals.
 */
#include "clock.h"

#include <chrono>

namespace korvane {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

double SystemClock::monotonic_seconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace korvane
