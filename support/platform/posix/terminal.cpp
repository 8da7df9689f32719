// Terminals on POSIX: isatty.
#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool IsTerminal(StandardHandle handle) { return isatty(static_cast<int>(handle)) == 1; }

}  // namespace platform
