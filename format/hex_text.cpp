// Hexadecimal text.
#include "hex_text.h"
namespace vlxformat {
// Writes integers as fixed-width upper-case hexadecimal, high digits first, each width joined from
// two halves of the next smaller one.
char HexDigit(std::uint8_t v) { return "0123456789ABCDEF"[v & 15]; }

std::string HexByte(std::uint8_t b) {
    return {HexDigit(static_cast<std::uint8_t>(b >> 4)), HexDigit(static_cast<std::uint8_t>(b & 15))};
}

std::string HexWord(std::uint16_t w) {
    return HexByte(static_cast<std::uint8_t>(w >> 8)) + HexByte(static_cast<std::uint8_t>(w & 255));
}

std::string HexLong(std::int32_t l) {
    // Negative values show their two's complement pattern: -2 gives FFFFFFFE.
    auto pattern = static_cast<std::uint32_t>(l);
    return HexWord(static_cast<std::uint16_t>(pattern >> 16)) + HexWord(static_cast<std::uint16_t>(pattern & 0xFFFF));
}

}  // namespace vlxformat
