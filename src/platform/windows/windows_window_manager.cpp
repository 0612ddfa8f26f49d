#include "platform/window_manager.h"

namespace korvane {

// The Windows shell always places and stacks top-level windows.
bool window_manager_running() {
    return true;
}

// A stay-on-top window shown later lies above the earlier ones already; nothing to ask for.
void set_transient_for(quintptr, quintptr) {}

} // namespace korvane
