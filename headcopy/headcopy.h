// The file head copier: copies the first n bytes of one file into another.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "binary_file.h"

namespace headcopy {

using namespace support;

// The copy goes through one buffer of this size: one read and one write per chunk.
inline constexpr std::size_t CopyChunkSize = 4096;

// Copies up to size bytes from the origin's start into the destination; stops early at the end of
// the origin. Gives the number of bytes copied.
std::int64_t CopyFileHead(BinaryFile& origin, BinaryFile& destination, std::int32_t size);

// The whole run over the argument words, checks in their fixed order; gives the exit status.
int RunHeadCopy();

}  // namespace headcopy
