// The system's file calls behind the binary and text files: interrupted calls and partial transfers
// looped, the system's failures mapped to codes. Each gives 0 on success or the toolset's failure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// An open file of the system (a descriptor on POSIX, a HANDLE on Windows), held in an integer wide
// enough for either. -1 is no file on both.
struct Handle {
    std::intptr_t value = -1;
    bool operator==(const Handle&) const = default;
};
inline constexpr Handle NoHandle{};

enum class StandardStream { Input, Output, Error };
// The handle the process got for a standard stream.
Handle StandardHandle(StandardStream stream);

enum class OpenMode { ReadWrite, ReadOnly, Create };

// Opens (or creates, truncating) the case-blind match of path. A directory is refused with 5. A file
// opened read-only is an input: only a regular file or the null device opens so, anything else (a
// terminal, a console, a serial line, a FIFO, a socket) is refused with 2, as a file that is not
// there, without being opened. A file opened for writing may be any device.
int OpenFile(std::string_view path, OpenMode mode, Handle& handle);
// Reads until count bytes are in or the end of the file is reached.
int ReadFully(Handle handle, void* buffer, std::size_t count, std::size_t& got);
// Writes all count bytes; a write that places fewer gives 101.
int WriteFully(Handle handle, const void* buffer, std::size_t count);
int SizeOf(Handle handle, std::int64_t& size);
int PositionOf(Handle handle, std::int64_t& position);
int SeekTo(Handle handle, std::int64_t position);
int CloseHandle(Handle handle);
// True for a character device (a console), which gets every write at once.
bool IsCharacterDevice(Handle handle);

}  // namespace platform
