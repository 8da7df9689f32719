// The joined level file: "TSRL", then a 2-byte size and the bytes of each compressed file, then four
// zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binary_file.h"

namespace lvlmerge {

using namespace support;

inline constexpr std::size_t CopyChunkSize = 2048;
// The largest compressed file the 2-byte size can describe.
inline constexpr std::int64_t MaxEntrySize = 65535;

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
