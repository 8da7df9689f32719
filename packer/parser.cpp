// The bounded parse, forward over each block: for inputs above the exact search's size, and for those
// below it where that search would take too long.
//
// A literal-type token costs what its position decides (7 bits for a byte found up to 15 back or a zero
// byte, else 9), whatever the state, and keeps the last offset. So a state after a literal-type token,
// at any later position, with last offset r, costs the literal sum of that position plus a number that
// depends on r alone: its potential, the least over the states after a match with offset r of their cost
// less the literal sum where they stand. The parse keeps one potential per last offset in a table, and
// the states after a match only until they are folded into it. That covers every last offset at every
// position without a list per position:
//
// - a repeat match at a position starts from every offset of the table that repeats there;
// - short and normal matches set the last offset, so they start from the cheapest state of each flag:
//   after a literal-type token, the least potential; after a match, the cheapest one ending here.
//
// A last offset r below 1280 is let go once its potential is Gain(r) bits above the least: the cheapest
// state can take the same tokens and write r's first repeat as a short or normal match instead, which
// costs at most that much more (the exact search, exact_parser.cpp, rests on the same rule). For
// farther offsets no such bound holds; they are let go at the cost of a normal match of theirs over a
// repeat, a choice that only bounds the work.
#include "parser.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

#include "exact_parser.h"
#include "fast_parser.h"
#include "format.h"

namespace apack {

namespace {

// The fastest level: trees of three bytes visited this deep, matches this long taken whole, blocks of this many positions.
constexpr std::uint32_t FastDepth = 18;
constexpr std::uint32_t FastNice = 64;
constexpr std::uint32_t FastBlock = 1u << 16;
// Trees for it: one for every 4 positions of the input, 2^16 to 2^22 of them.
std::uint32_t FastHashBits(std::size_t size) {
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::bit_width(size)) - 2, 16, 22);
}

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t Unreachable = std::numeric_limits<std::uint32_t>::max();

// Bits a state with this last offset can save over the cheapest state of its flag (see above).
std::uint32_t Gain(std::uint32_t rep) {
    if (rep == 0) return 0;
    if (rep < MidOffsetStart) return 8;
    if (rep < FarOffsetStart) return 10;
    return 6 + GammaBits((rep >> 8) + HighBias(false));
}

struct ParseState {
    bool afterMatch = false;
    std::uint32_t rep = 0;
};

class BlockParser {
public:
    BlockParser(std::span<const std::uint8_t> data, const ParseLimits& limits, MatchFinder& finder)
        : data_(data), limits_(limits), finder_(finder) {}

    // Parses positions [start, end) from `initial`, appends the tokens and returns the state at `end`.
    ParseState Run(std::uint32_t start, std::uint32_t end, ParseState initial, std::vector<Token>& tokens) {
        Reset(start, end);
        nodes_.push_back(Node{None, start, initial.rep, 0, initial.afterMatch});
        if (!initial.afterMatch) Improve(initial.rep, 0, Origin{None, start, 0}, 0);

        std::uint32_t skipUntil = start;
        for (std::uint32_t pos = start; pos < end; ++pos) {
            FindCheapestAfterMatch(pos);
            if (pos == start && initial.afterMatch) cheapest1_ = 0, cheapest1Node_ = 0;
            if (pos >= skipUntil) {
                finder_.Advance(pos, matches_);
                std::uint32_t longest = Expand(pos, std::min(end - pos, MaxMatchLength));
                if (longest >= limits_.longMatch) skipUntil = pos + longest;
            } else {
                finder_.Skip(pos);
            }
            Fold(pos);
            if (pos == start && initial.afterMatch) Improve(initial.rep, 0, Origin{None, start, 0}, 0);
        }
        return Trace(end, tokens);
    }

private:
    // A state reached by a match (or the block's first state), kept for the trace: the token that ends
    // at `pos` left the state `prev`, after the literal-type tokens from prev's position up to its start.
    struct Node {
        std::uint32_t prev;
        std::uint32_t pos;
        std::uint32_t rep;
        std::uint16_t length;
        bool afterMatch;
    };
    // A way into a position by a match, not yet folded into the table.
    struct Way {
        std::uint32_t cost;
        std::uint32_t rep;
        std::uint32_t prev;
        std::uint32_t length;
        std::uint32_t next;  // the next way into the same position, or the next free one
        bool cut;            // shorter than its offset copies here: only its cost counts (see Expand)
    };
    // What a node is made of; it is made only once a token starts from it.
    struct Origin {
        std::uint32_t prev;
        std::uint32_t pos;
        std::uint32_t length;
    };
    struct Entry {
        std::uint32_t rep;
        std::int32_t potential;
        std::int32_t gain;   // GainOf(rep)
        std::uint32_t node;  // None until made
        Origin origin;
    };

    void Reset(std::uint32_t start, std::uint32_t end) {
        start_ = start;
        std::size_t positions = std::size_t{end} - start + 1;
        heads_.assign(positions, None);
        cheapestWay_.assign(positions, Unreachable);
        literalSum_.resize(positions);
        literalSum_[0] = 0;
        for (std::uint32_t pos = start; pos < end; ++pos) {
            literalSum_[pos + 1 - start] = literalSum_[pos - start] + LiteralTokenBits(data_, pos);
        }
        nodes_.clear();
        ways_.clear();
        free_ = None;
        entries_.clear();
        index_.assign(MinIndexSize, None);
        least_ = std::numeric_limits<std::int32_t>::max();
        leastRep_ = None;
    }

    // What a last offset may save, as far as the limits let the parse weigh it.
    std::uint32_t GainOf(std::uint32_t rep) const { return std::min(Gain(rep), limits_.repeatSlack); }

    std::int32_t LiteralSum(std::uint32_t pos) const { return static_cast<std::int32_t>(literalSum_[pos - start_]); }

    // The table: entries in a vector, found through an open-addressed index of their places.
    static constexpr std::size_t MinIndexSize = 64;
    std::uint32_t& Place(std::uint32_t rep) {
        std::size_t mask = index_.size() - 1;
        for (std::size_t i = (rep * 0x9E3779B1u) >> 7 & mask;; i = (i + 1) & mask) {
            if (index_[i] == None || entries_[index_[i]].rep == rep) return index_[i];
        }
    }
    bool Live(const Entry& entry) const {
        return entry.potential < least_ + entry.gain || entry.rep == leastRep_;
    }
    // Drops the entries no state can use any more (the least potential only falls) and rebuilds the index.
    void Compact() {
        std::size_t kept = 0;
        for (const Entry& entry : entries_) {
            if (Live(entry)) entries_[kept++] = entry;
        }
        entries_.resize(kept);
        std::size_t size = MinIndexSize;
        while (size < 4 * (kept + 1)) size *= 2;
        index_.assign(size, None);
        for (std::uint32_t i = 0; i < kept; ++i) Place(entries_[i].rep) = i;
    }
    void Improve(std::uint32_t rep, std::int32_t potential, const Origin& origin, std::uint32_t node) {
        std::uint32_t* place = &Place(rep);
        if (*place == None) {
            if (2 * (entries_.size() + 1) > index_.size()) {
                Compact();
                place = &Place(rep);
            }
            *place = static_cast<std::uint32_t>(entries_.size());
            entries_.push_back(Entry{rep, potential, static_cast<std::int32_t>(GainOf(rep)), node, origin});
        } else {
            Entry& entry = entries_[*place];
            if (potential >= entry.potential) return;
            entry.potential = potential;
            entry.node = node;
            entry.origin = origin;
        }
        if (potential < least_) least_ = potential, leastRep_ = rep;
    }

    std::uint32_t MakeNode(std::uint32_t prev, std::uint32_t pos, std::uint32_t rep, std::uint32_t length) {
        nodes_.push_back(Node{prev, pos, rep, static_cast<std::uint16_t>(length), true});
        return static_cast<std::uint32_t>(nodes_.size() - 1);
    }
    std::uint32_t NodeOf(Entry& entry) {
        if (entry.node == None) entry.node = MakeNode(entry.origin.prev, entry.origin.pos, entry.rep, entry.origin.length);
        return entry.node;
    }
    std::uint32_t CheapestAfterMatchNode(std::uint32_t pos) {
        if (cheapest1Node_ == None) {
            cheapest1Node_ = MakeNode(cheapest1Way_.prev, pos, cheapest1Way_.rep, cheapest1Way_.length);
        }
        return cheapest1Node_;
    }
    void FindCheapestAfterMatch(std::uint32_t pos) {
        cheapest1_ = Unreachable;
        cheapest1Node_ = None;
        for (std::uint32_t w = heads_[pos - start_]; w != None; w = ways_[w].next) {
            if (ways_[w].cost < cheapest1_) cheapest1_ = ways_[w].cost, cheapest1Way_ = ways_[w];
        }
    }

    // Whether a way into `pos` is of use: not when the cheapest way there, or the least potential, leaves
    // it none; a cut one only when it is the cheapest.
    bool Admits(std::uint32_t pos, std::uint32_t cost, std::uint32_t gain, bool cut) const {
        std::uint32_t cheapest = cheapestWay_[pos - start_];
        if (cut) return cost < cheapest;
        if (cheapest != Unreachable && cost >= cheapest + gain) return false;
        return cost < cheapest || leastRep_ == None ||
               static_cast<std::int32_t>(cost) - LiteralSum(pos) < least_ + static_cast<std::int32_t>(gain);
    }
    void Add(std::uint32_t pos, std::uint32_t cost, std::uint32_t rep, std::uint32_t prev, std::uint32_t length,
             std::uint32_t gain, bool cut) {
        if (Admits(pos, cost, gain, cut)) Store(pos, cost, rep, prev, length, cut);
    }
    void Store(std::uint32_t pos, std::uint32_t cost, std::uint32_t rep, std::uint32_t prev, std::uint32_t length,
               bool cut) {
        std::uint32_t& cheapest = cheapestWay_[pos - start_];
        cheapest = std::min(cheapest, cost);
        std::uint32_t way;
        if (free_ != None) {
            way = free_;
            free_ = ways_[way].next;
        } else {
            way = static_cast<std::uint32_t>(ways_.size());
            ways_.emplace_back();
        }
        std::uint32_t& head = heads_[pos - start_];
        ways_[way] = Way{cost, rep, prev, length, head, cut};
        head = way;
    }

    // Repeats from every live last offset, then short and normal matches; returns the longest copy seen.
    //
    // A match cut shorter than its offset copies here is "cut": only its cost counts, never its last
    // offset, so it goes into the cheapest after-match state but never into the table. A literal-type
    // token after it would copy a byte the same offset copies too; the longer match does that for at
    // most 2 more bits a byte (3 where a short match becomes a normal one) against 7 or more, and
    // leaves the same last offset, or an after-match state, whose matches cost no more and which a
    // repeat of that offset would only have carried on. So the one match of each offset that can keep
    // its last offset is the whole one, and a cut length needs only the cheapest way there: once for
    // each cost class of offset (the same bits for every length), not once for each offset.
    std::uint32_t Expand(std::uint32_t pos, std::uint32_t maxLength) {
        std::uint32_t longest = 0;
        std::int32_t sum = LiteralSum(pos);
        std::size_t stale = 0;
        std::uint32_t leastNode = None;
        for (Entry& entry : entries_) {
            if (!Live(entry)) {
                ++stale;
                continue;
            }
            std::uint32_t rep = entry.rep;
            if (rep == leastRep_) leastNode = NodeOf(entry);
            if (rep == 0 || rep > pos || data_[pos] != data_[pos - rep]) continue;
            std::uint32_t length = finder_.CommonLength(pos, rep, maxLength);
            if (length < MinGamma) continue;
            longest = std::max(longest, length);
            auto cost = static_cast<std::uint32_t>(sum + entry.potential);
            std::uint32_t node = None;  // made once a way is kept
            auto gain = static_cast<std::uint32_t>(entry.gain);
            std::uint32_t first = length >= limits_.longMatch ? length : MinGamma;
            for (std::uint32_t l = first; l <= length; ++l) {
                bool cut = l < length;
                if (!Admits(pos + l, cost + RepeatBits(l), gain, cut)) continue;
                if (node == None) node = NodeOf(entry);
                Store(pos + l, cost + RepeatBits(l), rep, node, l, cut);
            }
        }
        if (stale > entries_.size() / 2 + 16) Compact();

        std::uint32_t cheapest0 = leastNode == None ? Unreachable : static_cast<std::uint32_t>(sum + least_);
        std::uint32_t cheapest1Node = cheapest1_ == Unreachable || matches_.empty() ? None : CheapestAfterMatchNode(pos);
        std::uint32_t covered = 1;
        std::uint32_t costClass = None;
        std::uint32_t classCut = 1;  // the longest cut its cost class has had
        for (const Match& match : matches_) {
            std::uint32_t length = std::min(match.length, maxLength);
            longest = std::max(longest, length);
            std::uint32_t first = limits_.everyLength ? ShortMinLength : std::min(covered + 1, length);
            if (length >= limits_.longMatch) first = length;
            covered = std::max(covered, length);
            std::uint32_t offset = match.offset;
            if (offset > MaxOffset) continue;
            std::uint32_t adjust = LengthAdjust(offset);
            std::uint32_t gain = GainOf(offset);
            std::uint32_t high = offset >> 8;
            std::uint32_t matchClass = (offset <= ShortMaxOffset ? 1u : 0u) | adjust << 1 |
                                       GammaBits(high + HighBias(false)) << 3 | GammaBits(high + HighBias(true)) << 9;
            if (matchClass != costClass) costClass = matchClass, classCut = 1;
            if (first < length) {
                first = std::max(first, std::min(classCut + 1, length));
                classCut = std::max(classCut, length - 1);
            }
            // A normal match's bits from each flag's cheapest state, all but its length's gamma.
            std::uint32_t from0 =
                cheapest0 == Unreachable ? Unreachable : cheapest0 + 2 + GammaBits(high + HighBias(false)) + 8;
            std::uint32_t from1 =
                cheapest1_ == Unreachable ? Unreachable : cheapest1_ + 2 + GammaBits(high + HighBias(true)) + 8;
            for (std::uint32_t l = first; l <= length; ++l) {
                std::uint32_t cost = Unreachable, prev = None;
                if (offset <= ShortMaxOffset && l <= ShortMaxLength) {
                    if (cheapest0 != Unreachable) cost = cheapest0 + ShortMatchBits, prev = leastNode;
                    if (cheapest1_ != Unreachable && cheapest1_ + ShortMatchBits < cost) {
                        cost = cheapest1_ + ShortMatchBits, prev = cheapest1Node;
                    }
                } else if (l >= adjust + MinGamma) {
                    std::uint32_t lengthBits = GammaBits(l - adjust);
                    if (from0 != Unreachable) cost = from0 + lengthBits, prev = leastNode;
                    if (from1 != Unreachable && from1 + lengthBits < cost) cost = from1 + lengthBits, prev = cheapest1Node;
                }
                if (cost != Unreachable) Add(pos + l, cost, offset, prev, l, gain, l < length);
            }
        }
        return longest;
    }

    // The ways into `pos` enter the table, for the positions after it; those the cheapest of them leaves
    // no use go.
    void Fold(std::uint32_t pos) {
        std::int32_t sum = LiteralSum(pos);
        for (std::uint32_t w = heads_[pos - start_]; w != None;) {
            Way way = ways_[w];
            ways_[w].next = free_;
            free_ = w;
            w = way.next;
            if (way.cut || way.cost >= cheapest1_ + GainOf(way.rep)) continue;
            Improve(way.rep, static_cast<std::int32_t>(way.cost) - sum, Origin{way.prev, pos, way.length}, None);
        }
        heads_[pos - start_] = None;
    }

    ParseState Trace(std::uint32_t end, std::vector<Token>& tokens) {
        // The cheapest state at the end, after a match or after a literal-type token.
        FindCheapestAfterMatch(end);
        std::uint32_t node = None;
        bool afterMatch = false;
        if (cheapest1_ != Unreachable) {
            node = CheapestAfterMatchNode(end);
            afterMatch = true;
        }
        if (leastRep_ != None && std::int64_t{LiteralSum(end)} + least_ < std::int64_t{cheapest1_}) {
            node = NodeOf(entries_[Place(leastRep_)]);
            afterMatch = false;
        }
        ParseState state{afterMatch, nodes_[node].rep};

        std::size_t first = tokens.size();
        for (std::uint32_t pos = end;;) {
            const Node& n = nodes_[node];
            while (pos > n.pos) tokens.push_back(LiteralTokenAt(data_, --pos));
            if (n.prev == None) break;
            const Node& prev = nodes_[n.prev];
            std::uint32_t start = n.pos - n.length;
            bool prevAfterMatch = start == prev.pos && prev.afterMatch;
            if (!prevAfterMatch && prev.rep == n.rep) {
                tokens.push_back({TokenKind::RepeatMatch, n.rep, n.length});
            } else if (n.rep <= ShortMaxOffset && n.length <= ShortMaxLength) {
                tokens.push_back({TokenKind::ShortMatch, n.rep, n.length});
            } else {
                tokens.push_back({TokenKind::NormalMatch, n.rep, n.length});
            }
            pos = start;
            node = n.prev;
        }
        std::reverse(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
        return state;
    }

    std::span<const std::uint8_t> data_;
    const ParseLimits& limits_;
    MatchFinder& finder_;
    std::uint32_t start_ = 0;
    std::vector<std::uint32_t> heads_;        // first way into each position of the block
    std::vector<std::uint32_t> cheapestWay_;  // cheapest way into each position so far
    std::vector<std::uint32_t> literalSum_;   // bits of literal-type tokens from the block start to each position
    std::vector<Node> nodes_;
    std::vector<Way> ways_;
    std::uint32_t free_ = None;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> index_;
    std::int32_t least_ = 0;                  // the least potential in the table, and its offset
    std::uint32_t leastRep_ = None;
    std::uint32_t cheapest1_ = Unreachable;   // the cheapest state after a match at the position in hand
    std::uint32_t cheapest1Node_ = None;
    Way cheapest1Way_{};
    std::vector<Match> matches_;
};

}  // namespace

ParseLimits LimitsForSize(std::size_t size) { return LimitsFor(size, DefaultLevel); }

ParseLimits LimitsFor(std::size_t size, int level) {
    constexpr std::size_t MidSize = std::size_t{1} << 16;
    level = std::clamp(level, FastestLevel, BestLevel);
    ParseLimits limits;
    if (level == FastestLevel) {
        limits.fast = true;
        limits.blockLength = FastBlock;
        limits.longMatch = FastNice;
        limits.finder.keyBytes = 3;
        limits.finder.maxDepth = FastDepth;
        limits.finder.niceLength = FastNice;
        limits.finder.hashBits = FastHashBits(size);
        return limits;
    }
    if (size <= ExhaustiveSize && level >= DefaultLevel) {
        // The exact search; where it would take too long (long copies at many offsets at once), every
        // earlier position is a candidate, at its whole length, and every cut of it is weighed. At the
        // best level the exact search keeps no state for a cut match, which bounds it without a budget.
        limits.exact = true;
        limits.exactBudget = level == BestLevel ? NoBudget : ExactSearchBudget;
        limits.exactCutsApart = level == BestLevel;
        limits.blockLength = ExhaustiveSize;
        limits.longMatch = MaxMatchLength;
        limits.finder.niceLength = MaxMatchLength;
        limits.finder.chainDepth = ExhaustiveSize;
        return limits;
    }
    limits.blockLength = 1u << 14;
    limits.longMatch = 128;
    limits.everyLength = false;
    limits.finder.maxDepth = 32;
    limits.finder.niceLength = 256;
    if (level < DefaultLevel) {
        // Trees of three bytes with fewer nodes visited, fewer last offsets kept, no chains, and long
        // matches taken whole from 64 or 128 bytes on: within a few percent of the size in a fraction of
        // the time.
        struct Fast {
            std::uint32_t depth, slack, longMatch;
        };
        static constexpr Fast Fasts[] = {{21, 2, 64}, {24, 2, 64}, {28, 3, 128}, {32, 4, 128}};
        const Fast& fast = Fasts[level - FastestLevel - 1];
        limits.finder.keyBytes = 3;
        limits.finder.maxDepth = fast.depth;
        limits.repeatSlack = fast.slack;
        limits.longMatch = fast.longMatch;
        limits.finder.niceLength = fast.longMatch;
        return limits;
    }
    // Up to 64 KiB (tiles, maps, text, code of a game) the 16 nearest earlier positions with the same
    // two bytes are candidates too, and for each gap of 3 to 8 bytes the 2 nearest with the same two
    // bytes that far on as well: the offsets they leave pay in later repeat matches. Only matches of
    // 1 KiB or more are taken whole there, and candidates are measured up to that: in runs and repeating
    // patterns (zeros between tiles, rows of a map) a shorter whole match skips the places where a
    // cheaper copy would end.
    if (size <= MidSize) {
        limits.longMatch = 1024;
        limits.finder.niceLength = 1024;
        limits.finder.chainDepth = 16;
        limits.finder.gapDepth = 2;
        if (level > DefaultLevel) {
            // Deeper chains, every cut of every candidate, one block: several times the time, for the
            // offsets that pay only in repeats far on.
            static constexpr std::uint32_t Chains[] = {64, 256, 512};
            limits.finder.chainDepth = Chains[level - DefaultLevel - 1];
            limits.everyLength = true;
            limits.blockLength = 1u << 16;
        }
    }
    return limits;
}

void Parse(std::span<const std::uint8_t> data, const ParseLimits& limits, const TokenSink& sink,
           const ProgressHook& progress) {
    if (limits.fast) return ParseFast(data, limits, sink, progress);
    if (limits.exact) {
        if (std::optional<std::vector<Token>> exact = ParseExact(data, limits.exactBudget, limits.exactCutsApart)) {
            sink(*exact);
            return;
        }
    }
    if (data.size() < 2) return;
    MatchFinder finder(data, limits.finder);
    std::vector<Match> ignored;
    finder.Advance(0, ignored);
    BlockParser parser(data, limits, finder);
    ParseState state;
    std::vector<Token> tokens;
    auto size = static_cast<std::uint32_t>(data.size());
    std::uint32_t blockLength = std::max<std::uint32_t>(limits.blockLength, 1);
    for (std::uint32_t start = 1; start < size;) {
        std::uint32_t end = start + std::min(blockLength, size - start);
        tokens.clear();
        state = parser.Run(start, end, state, tokens);
        sink(tokens);
        start = end;
        if (progress) progress(start, size);
    }
}

std::vector<Token> Parse(std::span<const std::uint8_t> data, const ParseLimits& limits, const ProgressHook& progress) {
    std::vector<Token> tokens;
    Parse(data, limits, [&](std::span<const Token> block) { tokens.insert(tokens.end(), block.begin(), block.end()); },
          progress);
    return tokens;
}

std::vector<Token> Parse(std::span<const std::uint8_t> data) { return Parse(data, LimitsForSize(data.size())); }

}  // namespace apack
