// How the system's errno values map onto the toolset's codes.
#pragma once

namespace platform {

// Maps an errno value to the toolset's code; a value without a row gives CodeSystemFailure. ENOENT
// maps to 2; telling a missing directory (3) from a missing file needs the path, which the caller has.
int CodeFromErrno(int error);

}  // namespace platform
