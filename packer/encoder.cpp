// The stream writer. Control bits fill a tag byte reserved in the output when the previous one is full,
// so every byte lands where the decoder will ask for it.
#include "encoder.h"

#include <stdexcept>
#include <string>

#include "format.h"
#include "parser.h"

namespace apack {

namespace {

// The position is the one in the input, not the index of the token.
[[noreturn]] void Reject(std::size_t pos, const char* why) {
    throw std::invalid_argument("token at position " + std::to_string(pos) + ": " + why);
}

}  // namespace

// Keeps a view of the input and a reference to the output, so both must outlive the encoder. The
// first byte goes out plain and is already counted in pos_, which starts at 1.
StreamEncoder::StreamEncoder(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out)
    : data_(data), out_(out) {
    if (data.empty()) throw std::invalid_argument("an empty input has no stream to write");
    Byte(data[0]);
}

void StreamEncoder::Bit(unsigned bit) {
    if (bitsLeft_ == 0) {
        // An index and not a pointer, because out_ may move as bytes are added before this tag is
        // full.
        tag_ = out_.size();
        out_.push_back(0);
        bitsLeft_ = 8;
    }
    --bitsLeft_;
    ++bits_;
    // The tag was reserved as 0, so only ones need storing, and the unused low bits of the last
    // tag stay 0.
    if (bit) out_[tag_] = static_cast<std::uint8_t>(out_[tag_] | (1u << bitsLeft_));
}

// Highest of the `count` bits first: 5 in four bits goes out as 0, 1, 0, 1.
void StreamEncoder::Bits(unsigned value, unsigned count) {
    while (count-- > 0) Bit((value >> count) & 1u);
}

// The value must be at least 2: for 1 no bit would be written, while the decoder reads at least
// one digit. 6 is 110 in binary and goes out as 1, 1, 0, 0.
void StreamEncoder::Gamma(std::uint32_t value) {
    // The digits after the leading 1, each followed by a flag telling whether more follow.
    for (int digit = static_cast<int>(std::bit_width(value)) - 2; digit >= 0; --digit) {
        Bit((value >> digit) & 1u);
        Bit(digit > 0);
    }
}

void StreamEncoder::Byte(std::uint8_t value) {
    out_.push_back(value);
    bits_ += 8;
}

// Position, last offset and after-match flag carry over between calls, so a parse may arrive in
// pieces of any size. A throw can leave part of a stream in the output, even the refused match
// itself.
void StreamEncoder::Add(std::span<const Token> tokens) {
    std::span<const std::uint8_t> data = data_;
    std::size_t& pos = pos_;
    for (const Token& token : tokens) {
        // Position never passes the size, so the subtraction cannot wrap. This and the next test
        // keep the reads of data[pos] and data[pos - offset] below inside the input.
        if (token.length == 0 || token.length > data.size() - pos) Reject(pos, "length runs past the input");
        if (token.offset > pos) Reject(pos, "offset reaches before the start");
        switch (token.kind) {
        case TokenKind::Literal:
            if (token.length != 1) Reject(pos, "literal of more than one byte");
            Bit(0);
            Byte(data[pos]);
            break;
        case TokenKind::Nibble:
            if (token.length != 1 || token.offset > NibbleMaxOffset ||
                data[pos] != (token.offset == 0 ? 0 : data[pos - token.offset])) {
                Reject(pos, "nibble copy that does not give the byte");
            }
            Bits(0b111, 3);
            Bits(token.offset, 4);
            break;
        case TokenKind::ShortMatch:
            if (token.offset == 0 || token.offset > ShortMaxOffset || token.length < ShortMinLength ||
                token.length > ShortMaxLength) {
                Reject(pos, "short match out of range");
            }
            Bits(0b110, 3);
            // Offset 5 with length ShortMinLength + 1 gives 11. Offset 0 was refused above because
            // the decoder would take it for the end marker.
            Byte(static_cast<std::uint8_t>((token.offset << 1) | (token.length - ShortMinLength)));
            break;
        case TokenKind::NormalMatch: {
            // A bit count of 0 means that the format has no such match here. The flag matters
            // because it changes the bias of the high part.
            if (token.offset == 0 || NormalMatchBits(token.offset, token.length, afterMatch_) == 0) {
                Reject(pos, "normal match out of range");
            }
            Bits(0b10, 2);
            // The order is fixed by the decoder: high part, low byte, length. Offset 260 splits
            // into 1, to which the bias is added, and 4.
            Gamma((token.offset >> 8) + HighBias(afterMatch_));
            Byte(static_cast<std::uint8_t>(token.offset & 0xFF));
            Gamma(token.length - LengthAdjust(token.offset));
            break;
        }
        case TokenKind::RepeatMatch:
            // Right after a match the decoder would read the marker as part of a normal match's
            // offset, so a repeat has to follow a literal-type token.
            if (afterMatch_ || rep_ == 0 || token.offset != rep_) {
                Reject(pos, "repeat match not after a literal or not at the last offset");
            }
            if (token.length < MinGamma || token.length > MaxGamma) Reject(pos, "repeat match length out of range");
            Bits(0b10, 2);
            Gamma(RepeatMarker);
            Gamma(token.length);
            break;
        }
        bool isMatch = token.kind == TokenKind::ShortMatch || token.kind == TokenKind::NormalMatch ||
                       token.kind == TokenKind::RepeatMatch;
        if (isMatch) {
            // Comparing within the input is enough even when the match overlaps itself, as the
            // decoder's output up to each byte equals the input.
            for (std::uint32_t i = 0; i < token.length; ++i) {
                if (data[pos + i] != data[pos + i - token.offset]) Reject(pos, "match does not give the input");
            }
            rep_ = token.offset;
        }
        afterMatch_ = isMatch;
        pos += token.length;
    }
}

// The end marker has the form of a short match with offset 0. The count returned leaves out the
// unused bits of the last tag.
std::uint64_t StreamEncoder::Finish() {
    if (pos_ != data_.size()) Reject(pos_, "tokens end before the input");
    Bits(0b110, 3);
    Byte(EndMarkerByte);
    return bits_;
}

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, std::span<const Token> tokens,
                                 std::uint64_t* bits) {
    std::vector<std::uint8_t> out;
    if (bits != nullptr) *bits = 0;
    if (data.empty()) {
        if (!tokens.empty()) Reject(0, "tokens for an empty input");
        return out;
    }
    // Room for a parse of nothing but literals, where eight of them take nine bytes: a tag and the
    // eight values.
    out.reserve(data.size() + data.size() / 8 + 3);
    StreamEncoder encoder(data, out);
    encoder.Add(tokens);
    std::uint64_t written = encoder.Finish();
    if (bits != nullptr) *bits = written;
    return out;
}

std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, int level, const ProgressHook& progress) {
    std::vector<std::uint8_t> out;
    // The encoder's constructor throws on empty input, so this return must come first.
    if (data.empty()) return out;
    // The longest stream there can be, so the output is never moved while it grows.
    out.reserve(StreamSizeBound(data.size()));
    StreamEncoder encoder(data, out);
    // Each batch is written as the parse hands it over. Finish has to wait until Parse returns,
    // and it throws if the tokens stop short of the input's end.
    Parse(data, LimitsFor(data.size(), level), [&](std::span<const Token> tokens) { encoder.Add(tokens); }, progress);
    encoder.Finish();
    return out;
}

std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data) { return Compress(data, DefaultLevel); }

}  // namespace apack
