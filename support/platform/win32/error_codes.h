// How the system's GetLastError values map onto the toolset's codes.
#pragma once

namespace platform {

// Maps a Win32 error to the toolset's code: 2 to 5 are the DOS codes already; an error without a row
// (1, a function the device does not have, among them) gives CodeSystemFailure.
int CodeFromWin32Error(unsigned long error);

}  // namespace platform
