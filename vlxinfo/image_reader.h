// Reading an image's header and directory, exactly as vlxbuild writes them: the magic, the entry
// count (signed 32-bit) and one 18-byte entry per file (packed name, signed 32-bit offset, 16-bit
// size), all little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "build_list.h"
#include "byte_source.h"

namespace vlxinfo {

inline constexpr std::array<std::uint8_t, 4> ImageMagic = {'M', 'F', 'S', 0};
inline constexpr std::int64_t HeaderStart = 8;
inline constexpr std::int64_t DirectoryEntryBytes = 18;

enum class MagicKind { Valid, Zero, Other };

struct DirectoryEntry {
    int index = 0;  // place in the directory, from 1
    vlxbuild::PackedName name{};
    std::int64_t offset = 0;  // the stored signed 32-bit value
    std::uint16_t storedSize = 0;
};

enum class HeaderStatus {
    Ok,
    TooShort,          // fewer than the 8 bytes of magic and count
    NegativeCount,     // the count is below 0
    DirectoryPastEnd,  // the directory the count asks for runs past the end of the input
    ReadFailed,        // the source could not be read
};

struct ImageHeader {
    std::array<std::uint8_t, 4> magic{};
    MagicKind magicKind = MagicKind::Other;
    std::int64_t count = 0;
    std::int64_t headerBytes = HeaderStart;  // 8 + 18 * count
    std::int64_t available = 0;              // the bytes of the input from the image's start
    std::vector<DirectoryEntry> entries;     // only when the whole directory is there
};

// Reads magic, count and directory. The directory is held only when the input holds all of it, so
// memory stays within the input's size whatever the count says.
HeaderStatus ReadImageHeader(ByteSource& source, ImageHeader& header);

// The reason for a status that stops the reading of an image, as a message.
std::string HeaderStatusText(HeaderStatus status, const ImageHeader& header);

// "4D 46 53 00"
std::string MagicText(const std::array<std::uint8_t, 4>& magic);

// An offset as vlxbuild prints it: eight upper-case hexadecimal digits and "h".
std::string OffsetText(std::int64_t offset);

}  // namespace vlxinfo
