// How the system's GetLastError values map onto the toolset's codes.
#pragma once

namespace platform {

// Maps a Win32 error to the toolset's code: 2 to 5 are the DOS codes already; a code without a row
// is given as it is.
int CodeFromWin32Error(unsigned long error);

}  // namespace platform
