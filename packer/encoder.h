// Writes tokens as the compressed level format: the first byte, tag bytes and data bytes, the end marker.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "token.h"

namespace apack {

// The stream for `data` parsed as `tokens` (which cover everything after the first byte). Throws
// std::invalid_argument for a token the format cannot express at its place.
std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, std::span<const Token> tokens);

// Parses and encodes; an empty input gives an empty stream. Inputs must stay below 4 GiB.
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);

}  // namespace apack
