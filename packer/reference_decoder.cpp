// The reference decoder: one bit, one byte and one copied byte at a time, each checked, and each token
// consumes input, so any byte sequence ends in a result. It is the plain reading of the format that the
// tests hold the fast decoder to.
#include "reference_decoder.h"

#include "format.h"

namespace apack {

namespace {

// Reads past the end give zeros and mark the stream as truncated; callers check before acting on a token.
class StreamReader {
public:
    explicit StreamReader(std::span<const std::uint8_t> stream) : stream_(stream) {}

    // The end flag is set only when a byte is asked for past the last one, so a stream read
    // exactly to its end is not truncated.
    std::uint8_t Byte() {
        if (pos_ == stream_.size()) {
            truncated_ = true;
            return 0;
        }
        return stream_[pos_++];
    }
    // Tag bits come highest first from a byte fetched only when the previous one is used up.
    // Literals and offsets read in between come from the same position, so the order of reads is
    // part of the format.
    unsigned Bit() {
        if (bitsLeft_ == 0) {
            tag_ = Byte();
            bitsLeft_ = 8;
        }
        --bitsLeft_;
        return (unsigned{tag_} >> bitsLeft_) & 1u;
    }
    unsigned Bits(unsigned count) {
        unsigned value = 0;
        while (count-- > 0) value = (value << 1) | Bit();
        return value;
    }
    // Each round appends a data bit and then reads a bit that says whether to go on, so the least
    // value is 2. The bits 1, 1, 0, 0 give 3, go on, 6, stop.
    std::uint32_t Gamma() {
        std::uint32_t value = 1;
        do {
            value = 2 * value + Bit();
            // Stopping here keeps the doubling from overflowing; the flag, not the returned value,
            // tells the caller.
            if (value > MaxGamma) {
                tooLarge_ = true;
                return MaxGamma;
            }
        } while (Bit() != 0 && !truncated_);
        return value;
    }

    bool Truncated() const { return truncated_; }
    bool TooLarge() const { return tooLarge_; }
    bool AtEnd() const { return pos_ == stream_.size(); }
    std::size_t Position() const { return pos_; }

private:
    std::span<const std::uint8_t> stream_;
    std::size_t pos_ = 0;
    std::uint8_t tag_ = 0;
    unsigned bitsLeft_ = 0;
    bool truncated_ = false;
    bool tooLarge_ = false;
};

// Run serves once per object, since it moves the output out.
class Decoding {
public:
    Decoding(std::span<const std::uint8_t> stream, std::size_t limit) : in_(stream), limit_(limit) {}

    DecodeResult Run() {
        DecodeStatus status = Tokens();
        // Only whole bytes count as trailing; unread bits of the last tag byte are ignored.
        if (status == DecodeStatus::Ok && !in_.AtEnd()) status = DecodeStatus::TrailingBytes;
        return DecodeResult{status, std::move(out_), in_.Position()};
    }

private:
    DecodeStatus Append(std::uint8_t byte) {
        if (out_.size() >= limit_) return DecodeStatus::OutputTooLarge;
        out_.push_back(byte);
        return DecodeStatus::Ok;
    }

    // A byte-by-byte copy, so a copy may overlap the bytes it writes.
    DecodeStatus Copy(std::uint32_t offset, std::uint32_t length) {
        if (offset == 0) return DecodeStatus::OffsetZero;
        if (offset > out_.size()) return DecodeStatus::OffsetBeforeStart;
        // The output never exceeds the limit, so the subtraction cannot wrap.
        if (length > limit_ - out_.size()) return DecodeStatus::OutputTooLarge;
        // The size grows with each byte, so the source moves along: offset 1 and length 3 after
        // "a" give "aaaa".
        for (std::uint32_t i = 0; i < length; ++i) out_.push_back(out_[out_.size() - offset]);
        return DecodeStatus::Ok;
    }

    // Truncation is reported first, as the zeros read past the end make later values meaningless.
    DecodeStatus Checked() const {
        if (in_.Truncated()) return DecodeStatus::Truncated;
        if (in_.TooLarge()) return DecodeStatus::ValueTooLarge;
        return DecodeStatus::Ok;
    }

    // The prefixes are 0 for a literal, 10 for a normal or repeat match, 110 for a short match or
    // the end, 111 for a nibble.
    DecodeStatus Token() {
        if (in_.Bit() == 0) {
            std::uint8_t literal = in_.Byte();
            afterMatch_ = false;
            return Checked() != DecodeStatus::Ok ? Checked() : Append(literal);
        }
        if (in_.Bit() == 0) {
            std::uint32_t high = in_.Gamma();
            if (Checked() != DecodeStatus::Ok) return Checked();
            // Right after a match the marker value is an ordinary high part, so no repeat can
            // follow a match directly.
            if (!afterMatch_ && high == RepeatMarker) {
                if (rep_ == 0) return DecodeStatus::RepeatWithoutOffset;
                std::uint32_t length = in_.Gamma();
                afterMatch_ = true;
                return Checked() != DecodeStatus::Ok ? Checked() : Copy(rep_, length);
            }
            // The bias depends on the flag as the previous token left it, so this comes before the
            // flag is set. With a bias of 3, high 5 and low byte 0x10 give offset 528.
            std::uint32_t offset = ((high - HighBias(afterMatch_)) << 8) | in_.Byte();
            std::uint32_t length = in_.Gamma() + LengthAdjust(offset);
            rep_ = offset;
            afterMatch_ = true;
            return Checked() != DecodeStatus::Ok ? Checked() : Copy(offset, length);
        }
        if (in_.Bit() == 0) {
            std::uint8_t code = in_.Byte();
            if (Checked() != DecodeStatus::Ok) return Checked();
            // Codes 0 and 1 both end the stream. Otherwise 0x0B means offset 5 and length 3.
            if ((code >> 1) == 0) {
                ended_ = true;
                return DecodeStatus::Ok;
            }
            rep_ = code >> 1;
            afterMatch_ = true;
            return Copy(rep_, ShortMinLength + (code & 1u));
        }
        unsigned back = in_.Bits(4);
        afterMatch_ = false;
        if (Checked() != DecodeStatus::Ok) return Checked();
        if (back == 0) return Append(0);
        if (back > out_.size()) return DecodeStatus::OffsetBeforeStart;
        return Append(out_[out_.size() - back]);
    }

    DecodeStatus Tokens() {
        if (in_.AtEnd()) return DecodeStatus::Ok;
        // The cap keeps a huge limit from reserving memory before any output exists.
        out_.reserve(limit_ < (1u << 16) ? limit_ : (1u << 16));
        // The first byte is stored bare, without a tag bit.
        DecodeStatus status = Append(in_.Byte());
        while (status == DecodeStatus::Ok && !ended_) status = Token();
        return status;
    }

    StreamReader in_;
    std::size_t limit_;
    std::vector<std::uint8_t> out_;
    // 0 until the first match; literals and nibbles leave it unchanged.
    std::uint32_t rep_ = 0;
    bool afterMatch_ = false;
    bool ended_ = false;
};

}  // namespace

DecodeResult ReferenceDecode(std::span<const std::uint8_t> stream, std::size_t outputLimit) {
    return Decoding(stream, outputLimit).Run();
}

}  // namespace apack
