#include "platform/platform.h"

namespace korvane {

// Shut down now, closing applications by force: nobody is there to answer their questions.
ShutdownCommand shutdown_command() {
    return {QStringLiteral("shutdown"),
            {QStringLiteral("/s"), QStringLiteral("/f"), QStringLiteral("/t"), QStringLiteral("0")}};
}

} // namespace korvane
