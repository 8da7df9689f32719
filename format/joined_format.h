// The joined level file lvlmerge writes: "TSRL", then per compressed level a 16-bit little-endian
// size and its bytes, then four zero bytes as the end marker.
#pragma once

#include <array>
#include <cstdint>

namespace vlxformat {

inline constexpr std::array<std::uint8_t, 4> JoinedMagic = {'T', 'S', 'R', 'L'};
inline constexpr std::array<std::uint8_t, 4> JoinedEndMarker = {0, 0, 0, 0};
// The largest compressed file the 2-byte size can describe.
inline constexpr std::int64_t MaxJoinedEntrySize = 65535;

// The size word of an entry of at most MaxJoinedEntrySize bytes.
constexpr std::array<std::uint8_t, 2> JoinedSizeWord(std::int64_t size) {
    return {static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>((size >> 8) & 0xFF)};
}

}  // namespace vlxformat
