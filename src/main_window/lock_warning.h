#pragma once

namespace korvane {

class ControllerPort;

// The reminder a few minutes before the schedule locks: at most one warning per approach to a
// lock. The controller runs check_warning every 60 seconds.
class LockWarning final {
public:
    explicit LockWarning(ControllerPort& controller);

    // Clears the flag and checks at once.
    void setup_warning_system();
    void check_warning();
    void show_warning_dialog();

    bool warning_shown() const { return warning_shown_; }

private:
    ControllerPort& controller_;
    bool warning_shown_ = false;
};

} // namespace korvane
