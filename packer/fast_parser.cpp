// The fastest level's parse. Where the other levels keep, at each position, a state for every last
// offset that may still pay, this one keeps the single cheapest way into each position and carries its
// last offset and after-match flag on: every token is still priced exactly, but a dearer way that would
// leave a better offset for a later repeat is not kept. Inside a match taken whole nothing is weighed
// and no position enters the match finder's trees, which holds the time of long copies down.
#include "fast_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

#include "format.h"
#include "match_finder.h"

namespace apack {

namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

enum class Via : std::uint8_t { LiteralType, Repeat, Match };

// The token that ends at a position on its cheapest way, and the last offset it leaves.
struct Arrival {
    std::uint32_t rep;
    std::uint16_t length;
    Via via;
};

class FastParser {
public:
    FastParser(std::span<const std::uint8_t> data, const ParseLimits& limits)
        : data_(data), limits_(limits), finder_(data, limits.finder) {
        lastSeen_.fill(None);
        lastSeen_[data[0]] = 0;
        std::vector<Match> ignored;
        finder_.Advance(0, ignored);
    }

    // Parses positions [start, end) on from the state the block before left, and appends the tokens.
    void Run(std::uint32_t start, std::uint32_t end, std::vector<Token>& tokens) {
        std::size_t positions = std::size_t{end} - start + 1;
        costs_.assign(positions, None);
        arrivals_.resize(positions);
        costs_[0] = 0;
        arrivals_[0] = Arrival{rep_, 0, afterMatch_ ? Via::Match : Via::LiteralType};
        literalBits_.resize(positions);
        for (std::uint32_t pos = start; pos < end; ++pos) {
            std::uint8_t byte = data_[pos];
            std::uint32_t last = std::exchange(lastSeen_[byte], pos);
            literalBits_[pos - start] = byte == 0 || (last != None && pos - last <= NibbleMaxOffset) ? NibbleBits
                                                                                                    : LiteralBits;
        }
        for (std::uint32_t pos = start; pos < end;) {
            pos += Expand(pos, start, std::min(end - pos, MaxMatchLength));
        }
        Trace(start, end, tokens);
    }

private:
    void Relax(std::uint32_t at, std::uint32_t cost, std::uint32_t rep, std::uint32_t length, Via via) {
        if (cost < costs_[at]) costs_[at] = cost, arrivals_[at] = Arrival{rep, static_cast<std::uint16_t>(length), via};
    }
    // Lengths [first, last] of one copy, each at `base` plus the gamma of the length less `adjust`; the
    // bits stay the same from one power of two to the next.
    void RelaxLengths(std::uint32_t at, std::uint32_t first, std::uint32_t last, std::uint32_t adjust,
                      std::uint32_t base, std::uint32_t rep, Via via) {
        for (std::uint32_t l = first; l <= last;) {
            std::uint32_t value = l - adjust;
            std::uint32_t classEnd = std::min(last, adjust + (std::bit_floor(value) << 1) - 1);
            std::uint32_t cost = base + GammaBits(value);
            for (; l <= classEnd; ++l) Relax(at + l, cost, rep, l, via);
        }
    }

    // The ways on from `pos`; returns how far the next position to weigh lies: 1, or the whole of a
    // long match.
    std::uint32_t Expand(std::uint32_t pos, std::uint32_t start, std::uint32_t limit) {
        std::uint32_t at = pos - start;
        std::uint32_t cost = costs_[at];
        if (cost == None) {
            finder_.Skip(pos);
            return 1;
        }
        const Arrival here = arrivals_[at];
        bool afterMatch = here.via != Via::LiteralType;
        std::uint32_t nice = limits_.longMatch;
        Relax(at + 1, cost + literalBits_[at], here.rep, 1, Via::LiteralType);

        if (!afterMatch && here.rep != 0 && here.rep <= pos && data_[pos] == data_[pos - here.rep]) {
            std::uint32_t length = finder_.CommonLength(pos, here.rep, limit);
            if (length >= nice) {
                Relax(at + length, cost + RepeatBits(length), here.rep, length, Via::Repeat);
                return length;
            }
            if (length >= MinGamma) RelaxLengths(at, MinGamma, length, 0, cost + RepeatBits(MinGamma) - GammaBits(MinGamma), here.rep, Via::Repeat);
        }

        finder_.Advance(pos, matches_);
        std::uint32_t covered = 1, longest = 0;
        for (const Match& match : matches_) {
            std::uint32_t offset = match.offset;
            std::uint32_t length = std::min(match.length, limit);
            if (length <= covered || offset > MaxOffset) continue;
            longest = std::max(longest, length);
            std::uint32_t first = covered + 1;
            covered = length;
            if (offset <= ShortMaxOffset) {
                for (std::uint32_t l = first; l <= std::min(length, ShortMaxLength); ++l) {
                    Relax(at + l, cost + ShortMatchBits, offset, l, Via::Match);
                }
                first = std::max(first, ShortMaxLength + 1);
            }
            std::uint32_t adjust = LengthAdjust(offset);
            first = std::max(first, adjust + MinGamma);
            if (first > length) continue;
            std::uint32_t base = cost + 2 + GammaBits((offset >> 8) + HighBias(afterMatch)) + 8;
            if (length >= nice) first = length;
            RelaxLengths(at, first, length, adjust, base, offset, Via::Match);
        }
        return longest >= nice ? longest : 1;
    }

    void Trace(std::uint32_t start, std::uint32_t end, std::vector<Token>& tokens) {
        std::uint32_t at = end - start;
        rep_ = arrivals_[at].rep;
        afterMatch_ = arrivals_[at].via != Via::LiteralType;
        std::size_t first = tokens.size();
        while (at > 0) {
            const Arrival& arrival = arrivals_[at];
            at -= arrival.length;
            switch (arrival.via) {
            case Via::LiteralType: tokens.push_back(LiteralTokenAt(data_, start + at)); break;
            case Via::Repeat: tokens.push_back({TokenKind::RepeatMatch, arrival.rep, arrival.length}); break;
            case Via::Match: {
                bool isShort = arrival.rep <= ShortMaxOffset && arrival.length <= ShortMaxLength;
                tokens.push_back({isShort ? TokenKind::ShortMatch : TokenKind::NormalMatch, arrival.rep, arrival.length});
                break;
            }
            }
        }
        std::reverse(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
    }

    std::span<const std::uint8_t> data_;
    const ParseLimits& limits_;
    MatchFinder finder_;
    std::array<std::uint32_t, 256> lastSeen_{};  // the last position of each byte value
    std::vector<std::uint32_t> costs_;          // bits of the cheapest way into each position of the block
    std::vector<Arrival> arrivals_;
    std::vector<std::uint32_t> literalBits_;
    std::vector<Match> matches_;
    std::uint32_t rep_ = 0;
    bool afterMatch_ = false;
};

}  // namespace

void ParseFast(std::span<const std::uint8_t> data, const ParseLimits& limits, const TokenSink& sink,
               const ProgressHook& progress) {
    if (data.size() < 2) return;
    FastParser parser(data, limits);
    ParseInBlocks(static_cast<std::uint32_t>(data.size()), limits, sink, progress,
                  [&](std::uint32_t start, std::uint32_t end, std::vector<Token>& tokens) { parser.Run(start, end, tokens); });
}

}  // namespace apack
