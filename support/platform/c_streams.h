// C streams on paths of any characters, for the compressor and vlxinfo, which write through stdio,
// and what a path names before a stream is opened on it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/file_io.h"

namespace platform {

// std::fopen on the path (its own characters, not the ANSI code page on Windows), always binary.
// "wbx" creates a new regular file and nothing else: never over an existing file, never through a
// link in its place, never a device (O_EXCL|O_NOFOLLOW on POSIX; CREATE_NEW on Windows, where a
// name the system takes as an existing file's, such as "A." beside "A" or a short name, exists too).
// A name that is taken fails with errno EEXIST.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

enum class PathKind {
    Missing,    // nothing there (or nothing the caller may look at)
    File,       // a regular file
    Directory,
    Stream,     // written in place: a FIFO or pipe, a character device (the null device, a console)
    Other,      // a block device, a socket
};
// What the path names now, through links.
PathKind KindOf(const std::filesystem::path& path);

// True when the path names something that exists and is neither a regular file nor a directory (a
// FIFO, a device; on Windows a device name such as COM1.APK), told without opening it.
bool NamesASpecialFile(const std::filesystem::path& path);

// A new regular file as "wbx" makes one, that only its owner can open while it is written (0600 on
// POSIX): the temporary that is renamed over an output once complete.
std::FILE* CreatePrivateStream(const std::filesystem::path& path);
// Gives a file made by CreatePrivateStream its lasting permissions before it takes its final name:
// `mode`, or without one those a new file gets (0666 less the umask). On POSIX on the open
// descriptor; on Windows, which keeps only a read-only attribute, by the name.
bool SetLastingMode(std::FILE* file, const std::filesystem::path& path, std::optional<std::filesystem::perms> mode);

// A stream on a handle the file layer opened, which owns the handle from then on; none (and the handle
// closed) when the runtime refuses it.
std::FILE* StreamOfHandle(Handle handle, const char* mode);

}  // namespace platform
