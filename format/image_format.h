// The image's header and directory: the magic "MFS" and a zero byte, the entry count (signed
// 32-bit), then one 18-byte entry per file -- its packed name, its offset (signed 32-bit) and its
// size modulo 65536 (16-bit) -- in name order, every field little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "packed_name.h"

namespace vlxformat {

inline constexpr std::array<std::uint8_t, 4> ImageMagic = {'M', 'F', 'S', 0};
// The magic and the count; the directory follows.
inline constexpr std::int64_t HeaderStart = 8;
inline constexpr std::int64_t DirectoryEntrySize = 18;

// 8 + 18 * count.
constexpr std::int64_t HeaderSize(std::int64_t entryCount) { return HeaderStart + DirectoryEntrySize * entryCount; }

using DirectoryRecord = std::array<std::uint8_t, DirectoryEntrySize>;

struct EntryFields {
    PackedName name{};
    std::int32_t offset = 0;
    std::uint16_t storedSize = 0;
};

void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes);
std::uint32_t GetLittleEndian(const std::uint8_t* at, int bytes);

DirectoryRecord EncodeEntry(const EntryFields& fields);
// record points at DirectoryEntrySize bytes.
EntryFields DecodeEntry(const std::uint8_t* record);
std::int32_t DecodeEntryOffset(const std::uint8_t* record);

// The count field of a header's first eight bytes.
std::int32_t DecodeCount(const std::uint8_t* header);

}  // namespace vlxformat
