// C streams on paths of any characters, for the compressor and vlxinfo, which write through stdio,
// and what a path names before a stream is opened on it.
#pragma once

#include <cstdio>
#include <filesystem>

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

}  // namespace platform
