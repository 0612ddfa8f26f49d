/*
 * Names the shutdown program and arguments that halt the machine immediately.
 */
#include "platform/platform.h"

namespace korvane {

ShutdownCommand shutdown_command() {
    return {QStringLiteral("shutdown"), {QStringLiteral("-h"), QStringLiteral("now")}};
}

} // namespace korvane
