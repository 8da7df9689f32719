// Consoles on Windows: a handle has a console mode only when it is a console, where every character
// device (NUL included) counts as one for _isatty.
#include "platform/terminal.h"

#include <windows.h>

namespace platform {

bool IsTerminal(StandardHandle handle) {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(streams[static_cast<int>(handle)]), &mode) != 0;
}

}  // namespace platform
