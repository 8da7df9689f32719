// Writes tokens as the compressed level format: the first byte, tag bytes and data bytes, the end marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "progress_hook.h"
#include "token.h"

namespace apack {

// Writes the stream of `data` token by token, as a parse gives them, so that no list of every token of a
// large input is held. Throws std::invalid_argument for a token the format cannot express at its place.
class StreamEncoder {
public:
    // Writes the first byte of `data` (which must not be empty) into `out`.
    StreamEncoder(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
    // The next tokens, in stream order.
    void Add(std::span<const Token> tokens);
    // The end marker, once the tokens cover the input; gives the length in bits as Encode does.
    std::uint64_t Finish();

private:
    std::span<const std::uint8_t> data_;
    std::vector<std::uint8_t>& out_;
    std::size_t tag_ = 0;
    unsigned bitsLeft_ = 0;
    std::uint64_t bits_ = 0;
    std::size_t pos_ = 1;
    bool afterMatch_ = false;
    std::uint32_t rep_ = 0;

    void Bit(unsigned bit);
    void Bits(unsigned value, unsigned count);
    void Gamma(std::uint32_t value);
    void Byte(std::uint8_t value);
};

// The stream for `data` parsed as `tokens` (which cover everything after the first byte). Throws
// std::invalid_argument for a token the format cannot express at its place. With `bits`, also gives the
// length of the stream in bits: every control bit and data byte, without the unused bits of the last tag.
std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, std::span<const Token> tokens,
                                 std::uint64_t* bits = nullptr);

// Parses at a level (parser.h: FastestLevel to BestLevel) and encodes; an empty input gives an empty
// stream. Inputs must stay below 4 GiB. The hook, if any, hears how far the parse has come.
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, int level, const ProgressHook& progress = {});
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);

// The longest stream Compress gives for an input of this size: every byte after the first as a literal
// (9 bits), then the end marker. The parse never does worse, since that parse is always open to it.
constexpr std::uint64_t StreamSizeBound(std::uint64_t inputSize) {
    return inputSize == 0 ? 0 : 1 + (9 * (inputSize - 1) + 11 + 7) / 8;
}

}  // namespace apack
