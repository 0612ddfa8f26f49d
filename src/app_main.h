#pragma once

#include <functional>
#include <memory>

namespace korvane {

class SingleInstance;

// What the entry expects of the controller: it builds the whole system in its constructor
// (which may throw) and run() returns once the program is to end.
class Controller {
public:
    virtual ~Controller() = default;
    virtual void run() = 0;
};

using ControllerFactory = std::function<std::unique_ptr<Controller>()>;

// The start and end of the process, after the log is set up. Answers the exit status:
// 1 when another instance runs, 0 otherwise.
int app_main(const SingleInstance& guard, const ControllerFactory& make_controller);

} // namespace korvane
