// The tokens of a parse: what the parser chooses and the encoder writes, in stream order.
#pragma once

#include <cstdint>
#include <span>

#include "format.h"

namespace apack {

enum class TokenKind : std::uint8_t {
    Literal,      // one data byte
    Nibble,       // one byte from 1..15 back, or offset 0 for a zero byte
    ShortMatch,   // offset 1..127, length 2 or 3
    NormalMatch,  // any offset, with the length adjusted by the offset class
    RepeatMatch,  // the last offset again; only right after a literal-type token
};

// Eight bytes, since a large input has up to one token per byte.
struct Token {
    Token() = default;
    Token(TokenKind tokenKind, std::uint32_t tokenOffset, std::uint32_t tokenLength)
        : kind(tokenKind), length(static_cast<std::uint16_t>(tokenLength)), offset(tokenOffset) {}

    TokenKind kind = TokenKind::Literal;
    std::uint16_t length = 1;  // at most MaxMatchLength
    std::uint32_t offset = 0;
};

// The literal-type token for the byte at `pos`: a zero byte or a copy of the nearest equal byte up to 15
// back where the format has one (7 bits), else a literal (9 bits).
inline Token LiteralTokenAt(std::span<const std::uint8_t> data, std::uint32_t pos) {
    if (data[pos] == 0) return {TokenKind::Nibble, 0, 1};
    for (std::uint32_t d = 1; d <= NibbleMaxOffset && d <= pos; ++d) {
        if (data[pos - d] == data[pos]) return {TokenKind::Nibble, d, 1};
    }
    return {TokenKind::Literal, 0, 1};
}

inline std::uint32_t LiteralTokenBits(std::span<const std::uint8_t> data, std::uint32_t pos) {
    return LiteralTokenAt(data, pos).kind == TokenKind::Nibble ? NibbleBits : LiteralBits;
}

}  // namespace apack
