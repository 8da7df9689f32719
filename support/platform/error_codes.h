// The failure codes of the toolset. Each system layer maps its own failures onto them by a table.
#pragma once

namespace platform {

// Codes that the tools report (also their exit statuses through FatalStop).
inline constexpr int CodeFileNotFound = 2;
inline constexpr int CodePathNotFound = 3;
inline constexpr int CodeTooManyOpenFiles = 4;
inline constexpr int CodeAccessDenied = 5;
// A program that cannot be started for want of memory or another resource of the system (the code
// DOS gives a program start without the memory for it).
inline constexpr int CodeNotEnoughMemory = 8;
// Console text for a standard output the tool was started without (the system's EBADF).
inline constexpr int CodeBadHandle = 9;
// A pipe whose reader is gone (the system's EPIPE).
inline constexpr int CodeBrokenPipe = 32;
// A file that ended before the size planned from it (it shrank while the tool worked).
inline constexpr int CodeDiskReadError = 100;
inline constexpr int CodeDiskWriteError = 101;
inline constexpr int CodeFileNotOpen = 103;
inline constexpr int CodeWriteProtected = 150;
inline constexpr int CodeDriveNotReady = 152;
inline constexpr int CodeGeneralFailure = 162;
// A failure of the system that has no row in its layer's table: one code, which no tool gives for
// anything else, so that an unknown failure never reads as a usage error, as the end of a directory
// search or as another tool status.
inline constexpr int CodeSystemFailure = 199;
inline constexpr int CodeOutOfMemory = 203;

}  // namespace platform
