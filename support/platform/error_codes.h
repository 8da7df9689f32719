// The failure codes of the toolset. Each system layer maps its own failures onto them by a table.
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

}  // namespace platform
