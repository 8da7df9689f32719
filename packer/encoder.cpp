// The stream writer. Control bits fill a tag byte reserved in the output when the previous one is full,
// so every byte lands where the decoder will ask for it.
#include "encoder.h"

#include <stdexcept>
#include <string>

#include "format.h"
#include "parser.h"

namespace apack {

namespace {

class StreamWriter {
public:
    explicit StreamWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void Bit(unsigned bit) {
        if (bitsLeft_ == 0) {
            tag_ = out_.size();
            out_.push_back(0);
            bitsLeft_ = 8;
        }
        --bitsLeft_;
        ++bits_;
        if (bit) out_[tag_] = static_cast<std::uint8_t>(out_[tag_] | (1u << bitsLeft_));
    }
    void Bits(unsigned value, unsigned count) {
        while (count-- > 0) Bit((value >> count) & 1u);
    }
    void Gamma(std::uint32_t value) {
        // The digits after the leading 1, each followed by a flag telling whether more follow.
        for (int digit = std::bit_width(value) - 2; digit >= 0; --digit) {
            Bit((value >> digit) & 1u);
            Bit(digit > 0);
        }
    }
    void Byte(std::uint8_t value) {
        out_.push_back(value);
        bits_ += 8;
    }
    std::uint64_t BitCount() const { return bits_; }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t tag_ = 0;
    unsigned bitsLeft_ = 0;
    std::uint64_t bits_ = 0;
};

[[noreturn]] void Reject(std::size_t pos, const char* why) {
    throw std::invalid_argument("token at position " + std::to_string(pos) + ": " + why);
}

}  // namespace

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, std::span<const Token> tokens,
                                 std::uint64_t* bits) {
    std::vector<std::uint8_t> out;
    if (bits != nullptr) *bits = 0;
    if (data.empty()) {
        if (!tokens.empty()) Reject(0, "tokens for an empty input");
        return out;
    }
    out.reserve(data.size() + data.size() / 8 + 3);
    StreamWriter writer(out);
    writer.Byte(data[0]);
    std::size_t pos = 1;
    bool afterMatch = false;
    std::uint32_t rep = 0;
    for (const Token& token : tokens) {
        if (token.length == 0 || token.length > data.size() - pos) Reject(pos, "length runs past the input");
        if (token.offset > pos) Reject(pos, "offset reaches before the start");
        switch (token.kind) {
        case TokenKind::Literal:
            if (token.length != 1) Reject(pos, "literal of more than one byte");
            writer.Bit(0);
            writer.Byte(data[pos]);
            break;
        case TokenKind::Nibble:
            if (token.length != 1 || token.offset > NibbleMaxOffset ||
                data[pos] != (token.offset == 0 ? 0 : data[pos - token.offset])) {
                Reject(pos, "nibble copy that does not give the byte");
            }
            writer.Bits(0b111, 3);
            writer.Bits(token.offset, 4);
            break;
        case TokenKind::ShortMatch:
            if (token.offset == 0 || token.offset > ShortMaxOffset || token.length < ShortMinLength ||
                token.length > ShortMaxLength) {
                Reject(pos, "short match out of range");
            }
            writer.Bits(0b110, 3);
            writer.Byte(static_cast<std::uint8_t>((token.offset << 1) | (token.length - ShortMinLength)));
            break;
        case TokenKind::NormalMatch: {
            if (token.offset == 0 || NormalMatchBits(token.offset, token.length, afterMatch) == 0) {
                Reject(pos, "normal match out of range");
            }
            writer.Bits(0b10, 2);
            writer.Gamma((token.offset >> 8) + HighBias(afterMatch));
            writer.Byte(static_cast<std::uint8_t>(token.offset & 0xFF));
            writer.Gamma(token.length - LengthAdjust(token.offset));
            break;
        }
        case TokenKind::RepeatMatch:
            if (afterMatch || rep == 0 || token.offset != rep) Reject(pos, "repeat match not after a literal or not at the last offset");
            if (token.length < MinGamma || token.length > MaxGamma) Reject(pos, "repeat match length out of range");
            writer.Bits(0b10, 2);
            writer.Gamma(RepeatMarker);
            writer.Gamma(token.length);
            break;
        }
        bool isMatch = token.kind == TokenKind::ShortMatch || token.kind == TokenKind::NormalMatch ||
                       token.kind == TokenKind::RepeatMatch;
        if (isMatch) {
            for (std::uint32_t i = 0; i < token.length; ++i) {
                if (data[pos + i] != data[pos + i - token.offset]) Reject(pos, "match does not give the input");
            }
            rep = token.offset;
        }
        afterMatch = isMatch;
        pos += token.length;
    }
    if (pos != data.size()) Reject(pos, "tokens end before the input");
    writer.Bits(0b110, 3);
    writer.Byte(EndMarkerByte);
    if (bits != nullptr) *bits = writer.BitCount();
    return out;
}

std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, const ProgressHook& progress) {
    std::vector<Token> tokens = Parse(data, LimitsForSize(data.size()), progress);
    return Encode(data, tokens);
}

}  // namespace apack
