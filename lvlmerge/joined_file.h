// Writing the joined level file (joined_format.h), one compressed file at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binary_file.h"
#include "joined_format.h"

namespace lvlmerge {

using namespace support;

inline constexpr std::size_t CopyChunkSize = 2048;
using vlxformat::MaxJoinedEntrySize;

void WriteMagic(BinaryFile& joined);
void WriteEndMarker(BinaryFile& joined);

struct AppendResult {
    // False when the file is too big for an entry; nothing was written then.
    bool appended = false;
    std::int64_t size = 0;
};

// Opens the compressed file read-only and appends its size and all its bytes, as far as the size
// taken at the open, in chunks of CopyChunkSize. Every file operation is checked.
AppendResult AppendPacked(BinaryFile& joined, std::string_view name);

}  // namespace lvlmerge
