// Thin wrappers over the system's file calls: EINTR and partial transfers looped, errno mapped to codes.
// Each gives 0 on success or the toolset's failure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

enum class OpenMode { ReadWrite, ReadOnly, Create };

// Opens (or creates, truncating) the case-blind match of path. A directory is refused with 5.
int OpenFile(std::string_view path, OpenMode mode, int& handle);
// Reads until count bytes are in or the end of the file is reached.
int ReadFully(int handle, void* buffer, std::size_t count, std::size_t& got);
// Writes all count bytes; a write that places fewer gives 101.
int WriteFully(int handle, const void* buffer, std::size_t count);
int SizeOf(int handle, std::int64_t& size);
int PositionOf(int handle, std::int64_t& position);
int SeekTo(int handle, std::int64_t position);
int CloseHandle(int handle);
bool IsCharacterDevice(int handle);

}  // namespace platform
