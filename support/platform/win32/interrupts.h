// The keyboard interrupt on Windows: the console's handler runs on a thread of its own, so it only
// asks; the main thread ends the tool at its next file call.
#pragma once

#include <windows.h>

namespace platform {

// Runs the tool's interrupt action when Ctrl-C or Ctrl-Break has come; called by the main thread
// before and after each blocking file call.
void EndIfInterrupted();

// The handler the console calls on its own thread (exposed so that a test can be the console).
BOOL WINAPI OnConsoleEvent(DWORD event);

}  // namespace platform
