#pragma once

#include <QString>
#include <cstdint>

namespace korvane {

class Clock;
class ProcessProbe;

// The guard that lets one instance run from a resource folder. It rests on the content and the
// modification time of the file ".lock" alone; no operating-system lock is taken.
class SingleInstance final {
public:
    SingleInstance(const QString& resource_folder, const ProcessProbe& probe, const Clock& clock);

    QString lock_file() const { return lock_file_; }
    // true: go on (the lock file holds our PID, or the check itself failed);
    // false: another instance runs.
    bool check_single_instance() const;
    bool is_process_running(std::int64_t pid) const;
    void cleanup_lock() const;

private:
    QString lock_file_;
    const ProcessProbe& probe_;
    const Clock& clock_;
};

} // namespace korvane
