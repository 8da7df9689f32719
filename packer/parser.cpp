// The optimal parse, forward over each block: every position keeps its cheapest arrivals, one per last
// offset, for each value of the after-match flag, since both decide what the next tokens cost.
#include "parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "exact_parser.h"
#include "format.h"

namespace apack {

namespace {

constexpr std::uint32_t Unreachable = std::numeric_limits<std::uint32_t>::max();

// Steps of the exact search before it gives way to the bounded one, which bounds its time and memory
// (about 0.3 s and 30 MB): a level file takes a few hundred thousand, 4 KiB of text about five million.
constexpr std::uint64_t ExactSearchBudget = 8'000'000;

// One way of reaching a position: its cost from the block start, the last offset it leaves, and the token
// that led here from the predecessor slot `from` at position - length. A token of length 1 is of the
// literal type; a longer one is a match, whose offset is the last offset it leaves. Twelve bytes, as
// every position of a block holds a row of them.
struct Arrival {
    std::uint32_t cost;
    std::uint32_t rep;  // 0 while no match has set it
    std::uint16_t length;
    std::uint16_t from;
};

struct ParseState {
    bool afterMatch = false;
    std::uint32_t rep = 0;
};

// Bits for a match of this offset and length written as a short or normal match, or 0 if neither can.
std::uint32_t MatchBits(std::uint32_t offset, std::uint32_t length, bool afterMatch) {
    if (offset <= ShortMaxOffset && length <= ShortMaxLength) return ShortMatchBits;
    return NormalMatchBits(offset, length, afterMatch);
}

class BlockParser {
public:
    BlockParser(std::span<const std::uint8_t> data, const ParseLimits& limits, MatchFinder& finder)
        : data_(data), limits_(limits), finder_(finder), width_(std::clamp<std::uint32_t>(limits.arrivals, 1, 0x7FFF)) {}

    // Parses positions [start, end) from `initial`, appends the tokens and returns the state at `end`.
    ParseState Run(std::uint32_t start, std::uint32_t end, ParseState initial, std::vector<Token>& tokens) {
        start_ = start;
        std::size_t positions = std::size_t{end} - start + 1;
        arrivals_.assign(positions * 2 * width_, Arrival{});
        lists_.assign(positions * 2, List{0, 0});
        Slots(start, initial.afterMatch)[0] = Arrival{0, initial.rep, 0, 0};
        Lists(start, initial.afterMatch).count = 1;

        std::uint32_t skipUntil = start;
        for (std::uint32_t pos = start; pos < end; ++pos) {
            if (pos < skipUntil || (Count(pos, false) == 0 && Count(pos, true) == 0)) {
                finder_.Skip(pos);
                continue;
            }
            finder_.Advance(pos, matches_);
            std::uint32_t longest = Step(pos, std::min(end - pos, MaxMatchLength));
            if (longest >= limits_.longMatch) skipUntil = pos + longest;
        }
        return Trace(end, tokens);
    }

private:
    Arrival* Slots(std::uint32_t pos, bool afterMatch) {
        return &arrivals_[((std::size_t{pos} - start_) * 2 + afterMatch) * width_];
    }
    struct List {
        std::uint32_t count;
        std::uint32_t dearest;  // highest cost in the list, once it is full
    };
    List& Lists(std::uint32_t pos, bool afterMatch) { return lists_[(std::size_t{pos} - start_) * 2 + afterMatch]; }
    std::uint32_t Count(std::uint32_t pos, bool afterMatch) { return Lists(pos, afterMatch).count; }
    std::uint16_t SlotIndex(bool afterMatch, std::uint32_t index) const {
        return static_cast<std::uint16_t>(afterMatch * width_ + index);
    }

    // Keeps the arrival if it is the cheapest for its last offset and among the cheapest at all. A full
    // list remembers its dearest cost, so an arrival that would not enter is turned away at once; the
    // result tells whether the list still takes arrivals of this cost. Below that cost, the arrival that
    // goes is the one of highest score, which favours those whose last offset repeats at once.
    bool Relax(std::uint32_t pos, bool afterMatch, const Arrival& arrival) {
        List& list = Lists(pos, afterMatch);
        if (list.count == width_ && arrival.cost >= list.dearest) return false;
        Arrival* slots = Slots(pos, afterMatch);
        for (std::uint32_t i = 0; i < list.count; ++i) {
            if (slots[i].rep == arrival.rep) {
                if (arrival.cost < slots[i].cost) slots[i] = arrival;
                if (list.count == width_) list.dearest = DearestCost(slots);
                return true;
            }
        }
        if (list.count < width_) {
            slots[list.count++] = arrival;
            if (list.count == width_) list.dearest = DearestCost(slots);
            return true;
        }
        std::uint32_t worst = width_;
        std::uint32_t worstScore = Score(pos, arrival);
        for (std::uint32_t i = 0; i < width_; ++i) {
            std::uint32_t score = Score(pos, slots[i]);
            if (score > worstScore) {
                worst = i;
                worstScore = score;
            }
        }
        if (worst == width_) return true;
        slots[worst] = arrival;
        list.dearest = DearestCost(slots);
        return true;
    }

    std::uint32_t DearestCost(const Arrival* slots) const {
        std::uint32_t dearest = 0;
        for (std::uint32_t i = 0; i < width_; ++i) dearest = std::max(dearest, slots[i].cost);
        return dearest;
    }

    // An arrival's cost, plus the bonus unless its last offset repeats two bytes at this position or the next.
    std::uint32_t Score(std::uint32_t pos, const Arrival& arrival) const {
        std::uint32_t rep = arrival.rep;
        if (rep == 0 || std::size_t{pos} + 3 > data_.size()) return arrival.cost + limits_.repeatBonus;
        const std::uint8_t* here = data_.data() + pos;
        bool repeats = (Pair(here) == Pair(here - rep)) | (Pair(here + 1) == Pair(here + 1 - rep));
        return arrival.cost + (repeats ? 0 : limits_.repeatBonus);
    }

    static std::uint16_t Pair(const std::uint8_t* at) {
        std::uint16_t pair;
        std::memcpy(&pair, at, sizeof pair);
        return pair;
    }

    // Where a one-byte nibble token finds the byte at `pos`: 0 for a zero byte, 1..15 back, or -1.
    int NibbleSource(std::uint32_t pos) const {
        if (data_[pos] == 0) return 0;
        for (std::uint32_t d = 1; d <= NibbleMaxOffset && d <= pos; ++d) {
            if (data_[pos - d] == data_[pos]) return static_cast<int>(d);
        }
        return -1;
    }

    std::uint32_t CommonLength(std::uint32_t pos, std::uint32_t offset, std::uint32_t limit) const {
        const std::uint8_t* from = data_.data() + pos - offset;
        const std::uint8_t* to = data_.data() + pos;
        std::uint32_t length = 0;
        while (length < limit && from[length] == to[length]) ++length;
        return length;
    }

    // Relaxes every token that can start at `pos`; returns the longest match length seen.
    std::uint32_t Step(std::uint32_t pos, std::uint32_t maxLength) {
        Cheapest cheapest = RelaxLiterals(pos);
        std::uint32_t longest = RelaxRepeats(pos, maxLength);
        return std::max(longest, RelaxMatches(pos, maxLength, cheapest));
    }

    struct Cheapest {
        std::uint32_t cost[2] = {Unreachable, Unreachable};  // by after-match flag
        std::uint16_t slot[2] = {0, 0};
    };

    // A literal-type token keeps the last offset, so every arrival goes on with its own. Returns the
    // cheapest arrival of each flag, which is all a match needs.
    Cheapest RelaxLiterals(std::uint32_t pos) {
        std::uint32_t bits = NibbleSource(pos) >= 0 ? NibbleBits : LiteralBits;
        Cheapest cheapest;
        for (bool afterMatch : {false, true}) {
            const Arrival* slots = Slots(pos, afterMatch);
            for (std::uint32_t i = 0; i < Count(pos, afterMatch); ++i) {
                Relax(pos + 1, false, Arrival{slots[i].cost + bits, slots[i].rep, 1, SlotIndex(afterMatch, i)});
                if (slots[i].cost < cheapest.cost[afterMatch]) {
                    cheapest.cost[afterMatch] = slots[i].cost;
                    cheapest.slot[afterMatch] = SlotIndex(afterMatch, i);
                }
            }
        }
        return cheapest;
    }

    // Repeat matches, from each arrival after a literal-type token that has a last offset.
    std::uint32_t RelaxRepeats(std::uint32_t pos, std::uint32_t maxLength) {
        std::uint32_t longest = 0;
        const Arrival* slots = Slots(pos, false);
        for (std::uint32_t i = 0; i < Count(pos, false); ++i) {
            std::uint32_t rep = slots[i].rep;
            if (rep == 0) continue;
            std::uint32_t length = CommonLength(pos, rep, maxLength);
            longest = std::max(longest, length);
            std::uint32_t first = length >= limits_.longMatch ? length : ShortMinLength;
            for (std::uint32_t l = first; l <= length; ++l) {
                Relax(pos + l, true,
                      Arrival{slots[i].cost + RepeatBits(l), rep, static_cast<std::uint16_t>(l), SlotIndex(false, i)});
            }
        }
        return longest;
    }

    // Short and normal matches set the last offset, so they start from the cheapest arrival of each flag.
    // The matches come nearest first, and for one length a farther offset never costs less; so once a
    // length's list turns an arrival away, it turns away every farther one too, and that length is closed.
    // A farther offset can still be worth taking for the offset it leaves for a later repeat match.
    std::uint32_t RelaxMatches(std::uint32_t pos, std::uint32_t maxLength, const Cheapest& cheapest) {
        std::uint32_t longest = 0;
        for (const Match& match : matches_) longest = std::max(longest, std::min(match.length, maxLength));
        closed_.assign(std::size_t{longest} + 1, 0);
        std::uint32_t covered = 1;
        for (const Match& match : matches_) {
            std::uint32_t length = std::min(match.length, maxLength);
            std::uint32_t first = limits_.everyLength ? ShortMinLength : std::min(covered + 1, length);
            if (length >= limits_.longMatch) first = length;
            covered = std::max(covered, length);
            for (std::uint32_t l = first; l <= length; ++l) {
                if (closed_[l]) continue;
                Arrival arrival{Unreachable, match.offset, static_cast<std::uint16_t>(l), 0};
                for (bool afterMatch : {false, true}) {
                    if (cheapest.cost[afterMatch] == Unreachable) continue;
                    std::uint32_t bits = MatchBits(match.offset, l, afterMatch);
                    if (bits != 0 && cheapest.cost[afterMatch] + bits < arrival.cost) {
                        arrival.cost = cheapest.cost[afterMatch] + bits;
                        arrival.from = cheapest.slot[afterMatch];
                    }
                }
                if (arrival.cost != Unreachable) closed_[l] = !Relax(pos + l, true, arrival);
            }
        }
        return longest;
    }

    Token TokenFor(std::uint32_t pos, const Arrival& arrival, const Arrival& previous, bool previousAfterMatch) const {
        if (arrival.length == 1) {
            int source = NibbleSource(pos);
            if (source >= 0) return {TokenKind::Nibble, static_cast<std::uint32_t>(source), 1};
            return {TokenKind::Literal, 0, 1};
        }
        if (!previousAfterMatch && previous.rep == arrival.rep) return {TokenKind::RepeatMatch, arrival.rep, arrival.length};
        if (arrival.rep <= ShortMaxOffset && arrival.length <= ShortMaxLength) {
            return {TokenKind::ShortMatch, arrival.rep, arrival.length};
        }
        return {TokenKind::NormalMatch, arrival.rep, arrival.length};
    }

    ParseState Trace(std::uint32_t end, std::vector<Token>& tokens) {
        std::uint32_t bestCost = Unreachable;
        std::uint16_t slot = 0;
        for (bool afterMatch : {false, true}) {
            const Arrival* slots = Slots(end, afterMatch);
            for (std::uint32_t i = 0; i < Count(end, afterMatch); ++i) {
                if (slots[i].cost < bestCost) {
                    bestCost = slots[i].cost;
                    slot = SlotIndex(afterMatch, i);
                }
            }
        }
        const Arrival& last = arrivals_[(std::size_t{end} - start_) * 2 * width_ + slot];
        ParseState state{slot >= width_, last.rep};

        std::size_t first = tokens.size();
        for (std::uint32_t pos = end; pos > start_;) {
            const Arrival& arrival = arrivals_[(std::size_t{pos} - start_) * 2 * width_ + slot];
            std::uint32_t previousPos = pos - arrival.length;
            const Arrival& previous = arrivals_[(std::size_t{previousPos} - start_) * 2 * width_ + arrival.from];
            tokens.push_back(TokenFor(previousPos, arrival, previous, arrival.from >= width_));
            pos = previousPos;
            slot = arrival.from;
        }
        std::reverse(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
        return state;
    }

    std::span<const std::uint8_t> data_;
    const ParseLimits& limits_;
    MatchFinder& finder_;
    std::uint32_t width_;
    std::uint32_t start_ = 0;
    std::vector<Arrival> arrivals_;
    std::vector<List> lists_;
    std::vector<Match> matches_;
    std::vector<std::uint8_t> closed_;  // lengths whose list takes no farther offset, for the position in hand
};

}  // namespace

ParseLimits LimitsForSize(std::size_t size) {
    constexpr std::size_t MidSize = std::size_t{1} << 16;
    ParseLimits limits;
    if (size <= ExhaustiveSize) {
        // The exact search; where it would take too long (long runs at many offsets at once), every
        // earlier position is a candidate and every cut of it is weighed, bounded only by the number of
        // last offsets kept per position and the longest matches, taken whole.
        limits.exact = true;
        limits.arrivals = 64;
        limits.blockLength = ExhaustiveSize;
        limits.longMatch = 128;
        limits.finder.chainDepth = ExhaustiveSize;
    } else {
        limits.arrivals = 8;
        limits.blockLength = 1u << 14;
        limits.longMatch = 128;
        limits.everyLength = false;
        limits.repeatBonus = 4;
        limits.finder.maxDepth = 32;
        limits.finder.niceLength = 256;
        // Up to 64 KiB (tiles, maps, text, code of a game) the 16 nearest earlier positions with the same
        // two bytes are candidates too: the offsets they leave pay in later repeat matches.
        if (size <= MidSize) limits.finder.chainDepth = 16;
    }
    return limits;
}

std::vector<Token> Parse(std::span<const std::uint8_t> data, const ParseLimits& limits, const ProgressHook& progress) {
    if (limits.exact) {
        if (std::optional<std::vector<Token>> exact = ParseExact(data, ExactSearchBudget)) return std::move(*exact);
    }
    std::vector<Token> tokens;
    if (data.size() < 2) return tokens;
    MatchFinder finder(data, limits.finder);
    std::vector<Match> ignored;
    finder.Advance(0, ignored);
    BlockParser parser(data, limits, finder);
    ParseState state;
    auto size = static_cast<std::uint32_t>(data.size());
    std::uint32_t blockLength = std::max<std::uint32_t>(limits.blockLength, 1);
    for (std::uint32_t start = 1; start < size;) {
        std::uint32_t end = start + std::min(blockLength, size - start);
        state = parser.Run(start, end, state, tokens);
        start = end;
        if (progress) progress(start, size);
    }
    return tokens;
}

std::vector<Token> Parse(std::span<const std::uint8_t> data) { return Parse(data, LimitsForSize(data.size())); }

}  // namespace apack
