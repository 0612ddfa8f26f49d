#pragma once

#include "platform/autostart_registry.h"

#include <memory>

namespace korvane {

// Start at logon through the value `Korvane` of the current user's Run key.
std::unique_ptr<AutostartRegistry> make_windows_autostart();

} // namespace korvane
