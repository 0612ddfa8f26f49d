#pragma once

#include <QtGlobal>

namespace korvane {

// Whether a window manager runs on the desktop. Without one nobody honours full-screen and
// stay-on-top requests, so the lock places and stacks its windows itself.
bool window_manager_running();

// Asks the window manager to keep the mapped native window `window` above `owner`, as one of its
// dialogs. X11 reads this hint only when a window is mapped, so Qt cannot change it later itself.
void set_transient_for(quintptr window, quintptr owner);

} // namespace korvane
