// The decoder. Its results are the reference decoder's in every case (the tests compare the two on
// every input); it differs in how it reaches them. Far from the end of the stream a token cannot run
// past it (a token reads at most TokenBytes bytes), so reads there are unchecked; the last bytes go
// through the same code with each read checked. The output keeps CopySlack spare bytes, so a copy
// moves whole 16-byte blocks and only the length it was asked for counts.
#include "decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "format.h"

namespace apack {

namespace {

// The most bytes one token reads: the three prefix bits, two gamma values of at most 17 digits
// (reading stops at the digit past MaxGamma) with their flags, and one data byte; 67 bits, so at most
// nine tag bytes and one data byte.
constexpr std::size_t TokenBytes = 16;
constexpr std::size_t CopySlack = 32;

// What the unread bits of a tag give a gamma value: indexed by the top nine bits of the tag word (the
// unread bits, the marker bit, zeros), the digits of the whole pairs up to and including the last one
// (done) or up to the last whole pair.
struct GammaStep {
    std::uint8_t pairs;
    std::uint8_t digits;
    bool done;
};

constexpr std::array<GammaStep, 512> MakeGammaSteps() {
    std::array<GammaStep, 512> steps{};
    for (unsigned window = 1; window < 512; ++window) {
        unsigned marker = static_cast<unsigned>(std::countr_zero(window));
        unsigned left = 8 - marker;            // unread bits above the marker
        unsigned bits = window >> (marker + 1);  // those bits, the first one highest
        GammaStep step{};
        for (unsigned used = 0; used + 2 <= left; used += 2) {
            step.digits = static_cast<std::uint8_t>((unsigned{step.digits} << 1) | ((bits >> (left - used - 1)) & 1u));
            ++step.pairs;
            if (((bits >> (left - used - 2)) & 1u) == 0) {
                step.done = true;
                break;
            }
        }
        steps[window] = step;
    }
    return steps;
}
constexpr std::array<GammaStep, 512> GammaSteps = MakeGammaSteps();

// The tokens by their prefix.
enum class Kind : std::uint8_t { Literal, Match, Short, Nibble };
struct PrefixStep {
    Kind kind;
    std::uint8_t bits;  // 0: the unread bits do not hold the whole prefix
};

constexpr std::array<PrefixStep, 512> MakePrefixSteps() {
    std::array<PrefixStep, 512> steps{};
    for (unsigned window = 1; window < 512; ++window) {
        unsigned marker = static_cast<unsigned>(std::countr_zero(window));
        unsigned left = 8 - marker;
        auto bit = [&](unsigned index) { return (window >> (8 - index)) & 1u; };
        if (left >= 1 && bit(0) == 0) steps[window] = {Kind::Literal, 1};
        else if (left >= 2 && bit(1) == 0) steps[window] = {Kind::Match, 2};
        else if (left >= 3) steps[window] = {bit(2) == 0 ? Kind::Short : Kind::Nibble, 3};
    }
    return steps;
}
constexpr std::array<PrefixStep, 512> PrefixSteps = MakePrefixSteps();

// Copies length bytes from offset back, in blocks that may write up to CopySlack bytes beyond them.
// Each block reads only bytes written before it, so a copy may overlap the bytes it writes; most
// copies are one block.
inline void CopyBytes(std::uint8_t* to, const std::uint8_t* from, std::uint32_t offset, std::uint32_t length) {
    if (offset >= 32) {
        std::memcpy(to, from, 32);
        for (std::uint32_t done = 32; done < length; done += 32) std::memcpy(to + done, from + done, 32);
    } else if (offset >= 16) {
        std::memcpy(to, from, 16);
        for (std::uint32_t done = 16; done < length; done += 16) std::memcpy(to + done, from + done, 16);
    } else if (offset >= 8) {
        std::memcpy(to, from, 8);
        for (std::uint32_t done = 8; done < length; done += 8) std::memcpy(to + done, from + done, 8);
    } else if (offset == 1) {
        std::memset(to, *from, length);
    } else {
        for (std::uint32_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

class Decoding {
public:
    Decoding(std::span<const std::uint8_t> stream, std::size_t limit) : in_(stream.data()), size_(stream.size()), limit_(limit) {}
    Decoding(const StreamRead& read, const OutputWrite& write, std::size_t limit, std::size_t piece)
        : read_(&read), write_(&write), limit_(limit), eof_(false), piece_(std::max(piece, 2 * TokenBytes)),
          buffer_(piece_ + TokenBytes) {
        in_ = buffer_.data();
        // The room for the whole output is taken once and filled a step at a time, so that the output is
        // never copied to a larger buffer nor held twice while it grows.
        out_.reserve(Room());
    }

    DecodeResult Run() {
        DecodeStatus status = Tokens();
        if (status == DecodeStatus::Ok && pos_ != size_) status = DecodeStatus::TrailingBytes;
        out_.resize(len_);
        return DecodeResult{status, std::move(out_), std::min(pos_, size_)};
    }

    StreamDecodeResult RunStream() {
        DecodeStatus status = Tokens();
        if (status == DecodeStatus::Ok && !Stopped()) {
            if (pos_ == size_) Refill();
            if (!Stopped() && pos_ != size_) status = DecodeStatus::TrailingBytes;
        }
        if (status == DecodeStatus::Ok && !Stopped()) Flush(0);
        return StreamDecodeResult{status, readFailed_, writeFailed_, base_ + std::min(pos_, size_), flushed_};
    }

private:
    // A read past the end gives 0 and moves on, so that pos_ > size_ tells a truncated token.
    template <bool Guarded>
    std::uint8_t Byte() {
        if constexpr (Guarded) {
            if (pos_ >= size_) {
                ++pos_;
                return 0;
            }
        }
        return in_[pos_++];
    }
    // The tag's unread bits sit at the top of tag_ with a marker bit below them: once only the marker
    // is left, the next byte becomes the tag.
    template <bool Guarded>
    unsigned Bit() {
        if ((tag_ & 0x7FFFFFFFu) == 0) tag_ = (std::uint32_t{Byte<Guarded>()} << 24) | 0x00800000u;
        unsigned bit = tag_ >> 31;
        tag_ <<= 1;
        return bit;
    }
    // Whole pairs of the current tag a table step at a time, a pair split across two tags bit by bit.
    // Reading stops at the first digit past MaxGamma, in the same tag byte as the reference decoder's
    // reading does, so both stop at the same stream offset.
    template <bool Guarded>
    std::uint32_t Gamma() {
        std::uint32_t value = 1;
        for (;;) {
            GammaStep step = GammaSteps[tag_ >> 23];
            value = (value << step.pairs) | step.digits;
            tag_ <<= 2 * step.pairs;
            if (value > MaxGamma) {
                tooLarge_ = true;
                return MaxGamma;
            }
            if (step.done) return value;
            value = 2 * value + Bit<Guarded>();
            if (value > MaxGamma) {
                tooLarge_ = true;
                return MaxGamma;
            }
            if (Bit<Guarded>() == 0) return value;
        }
    }

    DecodeStatus Checked() const {
        if (pos_ > size_) return DecodeStatus::Truncated;
        if (tooLarge_) return DecodeStatus::ValueTooLarge;
        return DecodeStatus::Ok;
    }

    // Room for `count` more bytes and the slack behind them; the caller has checked the limit.
    void Reserve(std::size_t count) {
        std::size_t need = len_ + count + CopySlack;
        if (need <= out_.size()) return;
        // In memory the buffer doubles; read in pieces it grows a step at a time within its room.
        std::size_t grown = read_ != nullptr ? need + piece_ : out_.size() < Room() / 2 ? 2 * out_.size() : Room();
        out_.resize(std::max(need, std::min(grown, Room())));
    }
    // The most the output buffer ever needs: the limit and the slack of a copy.
    std::size_t Room() const { return limit_ < SIZE_MAX - CopySlack ? limit_ + CopySlack : SIZE_MAX; }

    bool Stopped() const { return readFailed_ || writeFailed_; }

    // The next piece of the stream behind the bytes not read yet; at its end eof_ is set and size_ is
    // where the stream ends.
    void Refill() {
        if (eof_) return;
        std::size_t kept = size_ - pos_;
        std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
        base_ += pos_;
        pos_ = 0;
        std::size_t got = 0;
        std::size_t wanted = buffer_.size() - kept;
        if (!(*read_)(std::span(buffer_.data() + kept, wanted), got)) {
            readFailed_ = true;
            got = 0;
        }
        size_ = kept + got;
        eof_ = got < wanted || readFailed_;
    }

    // Hands on the output not written yet once there is at least `least` of it.
    void Flush(std::size_t least) {
        if (write_ == nullptr || len_ - flushed_ < least || len_ == flushed_) return;
        if (!(*write_)(std::span<const std::uint8_t>(out_.data() + flushed_, len_ - flushed_))) writeFailed_ = true;
        flushed_ = len_;
    }

    DecodeStatus Append(std::uint8_t byte) {
        if (len_ >= limit_) return DecodeStatus::OutputTooLarge;
        Reserve(1);
        out_[len_++] = byte;
        return DecodeStatus::Ok;
    }

    DecodeStatus Copy(std::uint32_t offset, std::uint32_t length) {
        if (offset == 0) return DecodeStatus::OffsetZero;
        if (offset > len_) return DecodeStatus::OffsetBeforeStart;
        if (length > limit_ - len_) return DecodeStatus::OutputTooLarge;
        Reserve(length);
        std::uint8_t* to = out_.data() + len_;
        const std::uint8_t* from = to - offset;
        len_ += length;
        CopyBytes(to, from, offset, length);
        return DecodeStatus::Ok;
    }

    template <bool Guarded>
    Kind Prefix() {
        PrefixStep step = PrefixSteps[tag_ >> 23];
        if (step.bits != 0) {
            tag_ <<= step.bits;
            return step.kind;
        }
        if (Bit<Guarded>() == 0) return Kind::Literal;
        if (Bit<Guarded>() == 0) return Kind::Match;
        return Bit<Guarded>() == 0 ? Kind::Short : Kind::Nibble;
    }

    template <bool Guarded>
    DecodeStatus Token() {
        Kind kind = Prefix<Guarded>();
        if (kind == Kind::Literal) {
            std::uint8_t literal = Byte<Guarded>();
            afterMatch_ = false;
            if (Guarded && pos_ > size_) return DecodeStatus::Truncated;
            return Append(literal);
        }
        if (kind == Kind::Match) {
            std::uint32_t high = Gamma<Guarded>();
            if (Checked() != DecodeStatus::Ok) return Checked();
            if (!afterMatch_ && high == RepeatMarker) {
                if (rep_ == 0) return DecodeStatus::RepeatWithoutOffset;
                std::uint32_t length = Gamma<Guarded>();
                afterMatch_ = true;
                return Checked() != DecodeStatus::Ok ? Checked() : Copy(rep_, length);
            }
            std::uint32_t offset = ((high - HighBias(afterMatch_)) << 8) | Byte<Guarded>();
            std::uint32_t length = Gamma<Guarded>() + LengthAdjust(offset);
            rep_ = offset;
            afterMatch_ = true;
            return Checked() != DecodeStatus::Ok ? Checked() : Copy(offset, length);
        }
        if (kind == Kind::Short) {
            std::uint8_t code = Byte<Guarded>();
            if (Guarded && pos_ > size_) return DecodeStatus::Truncated;
            if ((code >> 1) == 0) {
                ended_ = true;
                return DecodeStatus::Ok;
            }
            rep_ = code >> 1;
            afterMatch_ = true;
            return Copy(rep_, ShortMinLength + (code & 1u));
        }
        unsigned back = Bit<Guarded>() << 3;
        back |= Bit<Guarded>() << 2;
        back |= Bit<Guarded>() << 1;
        back |= Bit<Guarded>();
        afterMatch_ = false;
        if (Guarded && pos_ > size_) return DecodeStatus::Truncated;
        if (back == 0) return Append(0);
        if (back > len_) return DecodeStatus::OffsetBeforeStart;
        return Append(out_[len_ - back]);
    }

    // Tokens while pos_ < fastEnd, with the state in locals (the output's stores could otherwise alias
    // it) and without a check that only a faulty stream fails: a token that would fail a check, the end
    // marker, or one the buffer has no room for is given back unread. True when it stopped at such a token.
    bool QuickRun(std::size_t fastEnd) {
        const std::uint8_t* in = in_;
        std::size_t pos = pos_;
        std::uint32_t tag = tag_;
        std::uint8_t* out = out_.data();
        std::size_t len = len_;
        // A copy of length n fits while len + n + CopySlack <= room, and stays within the limit.
        std::size_t room = std::min(out_.size(), limit_ > out_.size() ? out_.size() : limit_ + CopySlack);
        std::uint32_t rep = rep_;
        bool afterMatch = afterMatch_;
        auto bit = [&]() {
            if ((tag & 0x7FFFFFFFu) == 0) tag = (std::uint32_t{in[pos++]} << 24) | 0x00800000u;
            unsigned value = tag >> 31;
            tag <<= 1;
            return value;
        };
        // MaxGamma + 1 for a value too large, which gives the token back.
        auto gamma = [&]() -> std::uint32_t {
            std::uint32_t value = 1;
            for (;;) {
                GammaStep step = GammaSteps[tag >> 23];
                value = (value << step.pairs) | step.digits;
                tag <<= 2 * step.pairs;
                if (step.done || value > MaxGamma) return value;
                value = 2 * value + bit();
                if (value > MaxGamma || bit() == 0) return value;
            }
        };
        bool stopped = false;
        while (pos < fastEnd) {
            std::size_t tokenPos = pos;
            std::uint32_t tokenTag = tag;
            PrefixStep step = PrefixSteps[tag >> 23];
            Kind kind = step.kind;
            if (step.bits != 0) {
                tag <<= step.bits;
            } else {
                kind = bit() == 0 ? Kind::Literal : bit() == 0 ? Kind::Match : bit() == 0 ? Kind::Short : Kind::Nibble;
            }
            std::uint32_t offset = 0, length = 0;
            if (kind == Kind::Literal) {
                if (len + 1 + CopySlack > room) {
                    pos = tokenPos, tag = tokenTag, stopped = true;
                    break;
                }
                out[len++] = in[pos++];
                afterMatch = false;
                continue;
            }
            if (kind == Kind::Nibble) {
                unsigned back = tag >> 28;
                if ((tag & 0x0FFFFFFFu) != 0) {
                    tag <<= 4;
                } else {
                    back = bit() << 3;
                    back |= bit() << 2;
                    back |= bit() << 1;
                    back |= bit();
                }
                if (back > len || len + 1 + CopySlack > room) {
                    pos = tokenPos, tag = tokenTag, stopped = true;
                    break;
                }
                out[len] = back == 0 ? std::uint8_t{0} : out[len - back];
                ++len;
                afterMatch = false;
                continue;
            }
            if (kind == Kind::Short) {
                std::uint8_t code = in[pos++];
                offset = code >> 1u;
                length = ShortMinLength + (code & 1u);
                rep = offset;
            } else {
                std::uint32_t high = gamma();
                if (high > MaxGamma) {
                    pos = tokenPos, tag = tokenTag, stopped = true;
                    break;
                }
                if (!afterMatch && high == RepeatMarker) {
                    offset = rep;
                    length = gamma();
                } else {
                    offset = ((high - HighBias(afterMatch)) << 8) | in[pos++];
                    length = gamma();
                    // LengthAdjust without its branches: 2, 0, 1, 2 from the nearest offsets out.
                    length += 2u * (offset < MidOffsetStart) + (offset >= FarOffsetStart) + (offset >= HugeOffsetStart);
                    rep = offset;
                }
            }
            // Offset 0 is the end marker, a fault, or a repeat before any offset; all are Token's.
            if (offset == 0 || offset > len || length > MaxGamma + 2 || len + length + CopySlack > room) {
                pos = tokenPos, tag = tokenTag, stopped = true;
                rep = rep_;
                break;
            }
            afterMatch = true;
            std::uint8_t* to = out + len;
            const std::uint8_t* from = to - offset;
            len += length;
            CopyBytes(to, from, offset, length);
            rep_ = rep;
        }
        pos_ = pos, tag_ = tag, len_ = len, rep_ = rep, afterMatch_ = afterMatch;
        return stopped;
    }

    DecodeStatus Tokens() {
        Refill();
        if (size_ == 0) return DecodeStatus::Ok;
        // In memory, room for a stream of a few times its size without growing, within the limit.
        std::size_t guess = read_ != nullptr ? piece_ : size_ < (std::size_t{1} << 40) ? 4 * size_ + 4096 : size_;
        out_.resize(std::min(guess, Room()));
        DecodeStatus status = Append(Byte<true>());
        while (status == DecodeStatus::Ok && !ended_) {
            // Read in pieces, a token is decoded only with all the bytes it may read in the buffer, or
            // the stream's end.
            if (!eof_ && size_ - pos_ <= TokenBytes) {
                Flush(piece_);
                Refill();
                if (Stopped()) break;
            }
            std::size_t fastEnd = size_ > TokenBytes ? size_ - TokenBytes : 0;
            if (pos_ < fastEnd) {
                // The quick run stops before a token it leaves to Token: a fault, the end marker, a full buffer.
                if (QuickRun(fastEnd)) status = Token<false>();
            } else {
                status = Token<true>();
            }
        }
        return status;
    }

    const StreamRead* read_ = nullptr;  // none for a stream in memory
    const OutputWrite* write_ = nullptr;
    const std::uint8_t* in_ = nullptr;   // the stream in memory, or buffer_
    std::size_t size_ = 0;               // the bytes at in_
    std::size_t limit_;
    bool eof_ = true;                    // nothing of the stream is left to read beyond in_ + size_
    std::size_t piece_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t base_ = 0;               // the stream offset of buffer_[0]
    std::size_t flushed_ = 0;            // the output bytes handed to write_
    bool readFailed_ = false;
    bool writeFailed_ = false;
    std::size_t pos_ = 0;
    std::uint32_t tag_ = 0;
    bool tooLarge_ = false;
    std::vector<std::uint8_t> out_;  // len_ bytes of output, then spare room
    std::size_t len_ = 0;
    std::uint32_t rep_ = 0;
    bool afterMatch_ = false;
    bool ended_ = false;
};

}  // namespace

DecodeResult Decode(std::span<const std::uint8_t> stream, std::size_t outputLimit) {
    return Decoding(stream, outputLimit).Run();
}

StreamDecodeResult DecodeStream(const StreamRead& read, const OutputWrite& write, std::size_t outputLimit,
                                std::size_t piece) {
    return Decoding(read, write, outputLimit, piece).RunStream();
}

const char* DecodeStatusText(DecodeStatus status) {
    switch (status) {
    case DecodeStatus::Ok: return "ok";
    case DecodeStatus::Truncated: return "the stream ends before its end marker";
    case DecodeStatus::OffsetZero: return "a match has offset 0";
    case DecodeStatus::OffsetBeforeStart: return "a match reaches before the start of the output";
    case DecodeStatus::RepeatWithoutOffset: return "a repeat match comes before any offset";
    case DecodeStatus::ValueTooLarge: return "a gamma value is 65536 or more";
    case DecodeStatus::TrailingBytes: return "bytes follow the end marker";
    case DecodeStatus::OutputTooLarge: return "the output would exceed the size limit";
    }
    // Reached only by a value outside the enumeration. Without a default case a compiler can warn
    // when a new status has no text here.
    return "unknown error";
}

}  // namespace apack
