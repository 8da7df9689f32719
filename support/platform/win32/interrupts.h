// The keyboard interrupt on Windows: the console's handler runs on a thread of its own, so it only
// asks; the main thread ends the tool at its next file call.
#pragma once

namespace platform {

// Runs the tool's interrupt action when Ctrl-C or Ctrl-Break has come; called by the main thread
// before and after each blocking file call.
void EndIfInterrupted();

}  // namespace platform
