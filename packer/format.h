// Constants and bit costs of the compressed level format, shared by the parsers, encoder and decoder.
// The format itself, bit for bit (tag bits, gamma values, tokens, offset classes, the end marker), is
// described in docs/packer-format.md.
#pragma once

#include <bit>
#include <cstdint>

namespace apack {

// Every gamma value is at least 2, and stays below 65536 so that 16-bit decoders can hold it.
inline constexpr std::uint32_t MinGamma = 2;
inline constexpr std::uint32_t MaxGamma = 65535;

// A gamma value of 2 as the high part right after a literal-type token means "repeat the last offset".
inline constexpr std::uint32_t RepeatMarker = 2;
// The high part of a normal match is written as (offset >> 8) + bias; the bias is one lower after a match.
inline constexpr std::uint32_t HighBias(bool afterMatch) { return afterMatch ? 2 : 3; }

inline constexpr std::uint32_t NibbleMaxOffset = 15;
inline constexpr std::uint32_t ShortMaxOffset = 127;
inline constexpr std::uint32_t ShortMinLength = 2;
inline constexpr std::uint32_t ShortMaxLength = 3;
inline constexpr std::uint8_t EndMarkerByte = 0x00;

// Offset classes of the normal match: the written length is the real length minus this adjustment.
inline constexpr std::uint32_t MidOffsetStart = 128;
inline constexpr std::uint32_t FarOffsetStart = 1280;
inline constexpr std::uint32_t HugeOffsetStart = 32000;
inline constexpr std::uint32_t LengthAdjust(std::uint32_t offset) {
    if (offset < MidOffsetStart) return 2;
    if (offset < FarOffsetStart) return 0;
    if (offset < HugeOffsetStart) return 1;
    return 2;
}

// Longest copy one token may make (the length gamma of a repeat is the length itself).
inline constexpr std::uint32_t MaxMatchLength = MaxGamma;
// Farthest offset whose high part still fits a gamma value after a literal-type token.
inline constexpr std::uint32_t MaxOffset = ((MaxGamma - HighBias(false)) << 8) | 0xFF;

// Bit costs, control bits and data bytes together.
inline constexpr std::uint32_t GammaBits(std::uint32_t value) { return 2 * (std::bit_width(value) - 1); }
inline constexpr std::uint32_t LiteralBits = 1 + 8;
inline constexpr std::uint32_t NibbleBits = 3 + 4;
inline constexpr std::uint32_t ShortMatchBits = 3 + 8;
inline constexpr std::uint32_t EndMarkerBits = 3 + 8;
inline constexpr std::uint32_t RepeatBits(std::uint32_t length) { return 2 + GammaBits(RepeatMarker) + GammaBits(length); }

// Normal match cost, or 0 when the length cannot be written with this offset.
inline constexpr std::uint32_t NormalMatchBits(std::uint32_t offset, std::uint32_t length, bool afterMatch) {
    std::uint32_t adjust = LengthAdjust(offset);
    if (length < adjust + MinGamma || length - adjust > MaxGamma || offset > MaxOffset) return 0;
    return 2 + GammaBits((offset >> 8) + HighBias(afterMatch)) + 8 + GammaBits(length - adjust);
}

}  // namespace apack
