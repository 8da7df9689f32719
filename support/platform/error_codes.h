// The failure codes of the toolset, and how the system's errno values map onto them.
#pragma once

namespace platform {

// Codes that the tools report (also their exit statuses through FatalStop).
inline constexpr int CodeFileNotFound = 2;
inline constexpr int CodePathNotFound = 3;
inline constexpr int CodeTooManyOpenFiles = 4;
inline constexpr int CodeAccessDenied = 5;
inline constexpr int CodeDiskWriteError = 101;
// Console text for a standard output the tool was started without (the system's EBADF).
inline constexpr int CodeBadHandle = 9;
inline constexpr int CodeFileNotOpen = 103;
inline constexpr int CodeWriteProtected = 150;
inline constexpr int CodeDriveNotReady = 152;
inline constexpr int CodeGeneralFailure = 162;
inline constexpr int CodeOutOfMemory = 203;

// Maps an errno value to the toolset's code. ENOENT maps to 2; telling a missing
// directory (3) from a missing file needs the path, which the caller has.
int CodeFromErrno(int error);

}  // namespace platform
