// Writes tokens as the compressed level format: the first byte, tag bytes and data bytes, the end marker.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "progress.h"
#include "token.h"

namespace apack {

// The stream for `data` parsed as `tokens` (which cover everything after the first byte). Throws
// std::invalid_argument for a token the format cannot express at its place. With `bits`, also gives the
// length of the stream in bits: every control bit and data byte, without the unused bits of the last tag.
std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, std::span<const Token> tokens,
                                 std::uint64_t* bits = nullptr);

// Parses and encodes; an empty input gives an empty stream. Inputs must stay below 4 GiB. The hook, if
// any, hears how far the parse has come.
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, const ProgressHook& progress = {});

// The longest stream Compress gives for an input of this size: every byte after the first as a literal
// (9 bits), then the end marker. The parse never does worse, since that parse is always open to it.
constexpr std::uint64_t StreamSizeBound(std::uint64_t inputSize) {
    return inputSize == 0 ? 0 : 1 + (9 * (inputSize - 1) + 11 + 7) / 8;
}

}  // namespace apack
