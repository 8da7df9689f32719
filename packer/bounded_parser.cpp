// The bounded parse keeps one state after a literal-type token per last offset, as a potential in a
// table (potential_table.h), and the states after a match only until they are folded into it, as ways
// into the positions ahead (position_ways.h). That covers every last offset at every position without
// a list per position:
//
// - a repeat match at a position starts from every offset of the table that repeats there;
// - short and normal matches set the last offset, so they start from the cheapest state of each flag:
//   after a literal-type token, the least potential; after a match, the cheapest way ending here.
//
// A last offset below 1280 is let go once its potential is RepeatGain of it above the least (the rule
// of repeat_gain.h, which the exact search rests on too); farther ones at FarRepeatAllowance, a
// choice that only bounds the work.
#include "bounded_parser.h"

#include <algorithm>
#include <optional>

#include "format.h"
#include "repeat_gain.h"

namespace apack {

namespace {

// Matches whose offsets fall in one cost class cost the same bits at every length.
struct CostClass {
    bool shortRange;                  // a short match can hold its lengths 2 and 3
    std::uint32_t adjust;             // LengthAdjust of the offset
    std::uint32_t highAfterLiteral;   // bits of the high part's gamma after a literal-type token
    std::uint32_t highAfterMatch;     // and after a match
    bool operator==(const CostClass&) const = default;
};

CostClass CostClassOf(std::uint32_t offset) {
    std::uint32_t high = offset >> 8;
    return CostClass{offset <= ShortMaxOffset, LengthAdjust(offset), GammaBits(high + HighBias(false)),
                     GammaBits(high + HighBias(true))};
}

// Bits a state with this last offset can save over the cheapest state of its flag, or may before the
// parse lets it go.
std::uint32_t BoundedRepeatGain(std::uint32_t rep) {
    std::uint32_t gain = RepeatGain(rep);
    return gain == NoGainBound ? FarRepeatAllowance(rep) : gain;
}

}  // namespace

ParseState BoundedParser::Run(std::uint32_t start, std::uint32_t end, ParseState initial, std::vector<Token>& tokens) {
    Reset(start, end);
    std::uint32_t first = trace_.Start(start, initial.rep, initial.afterMatch);
    const PotentialOrigin none{NoState, start, 0};
    if (!initial.afterMatch) table_.Improve(initial.rep, 0, GainOf(initial.rep), none, first);

    std::uint32_t skipUntil = start;
    for (std::uint32_t pos = start; pos < end; ++pos) {
        FindCheapestAfterMatch(pos);
        if (pos == start && initial.afterMatch) {
            afterMatch_.cost = 0;
            afterMatch_.node = first;
        }
        if (pos >= skipUntil) {
            finder_.Advance(pos, matches_);
            std::uint32_t longest = Expand(pos, std::min(end - pos, MaxMatchLength));
            if (longest >= limits_.longMatch) skipUntil = pos + longest;
        } else {
            finder_.Skip(pos);
        }
        Fold(pos);
        // A block that starts after a match has its last offset for later repeats once past its first
        // position, like a state that a match into it leaves.
        if (pos == start && initial.afterMatch) table_.Improve(initial.rep, 0, GainOf(initial.rep), none, first);
    }
    return Trace(end, tokens);
}

void BoundedParser::Reset(std::uint32_t start, std::uint32_t end) {
    start_ = start;
    literalSum_.resize(std::size_t{end} - start + 1);
    literalSum_[0] = 0;
    for (std::uint32_t pos = start; pos < end; ++pos) {
        literalSum_[pos + 1 - start] = literalSum_[pos - start] + LiteralTokenBits(data_, pos);
    }
    trace_.Clear();
    ways_.Reset(start, end);
    table_.Clear();
}

// What a last offset may save, as far as the limits let the parse weigh it.
std::uint32_t BoundedParser::GainOf(std::uint32_t rep) const {
    return std::min(BoundedRepeatGain(rep), limits_.repeatSlack);
}

std::uint32_t BoundedParser::NodeOf(PotentialEntry& entry) {
    if (entry.node == NoState) entry.node = trace_.Add(entry.origin.prev, entry.origin.pos, entry.rep, entry.origin.length);
    return entry.node;
}

std::uint32_t BoundedParser::AfterMatchNode(std::uint32_t pos) {
    if (afterMatch_.node == NoState) {
        afterMatch_.node = trace_.Add(afterMatch_.way.prev, pos, afterMatch_.way.rep, afterMatch_.way.length);
    }
    return afterMatch_.node;
}

void BoundedParser::FindCheapestAfterMatch(std::uint32_t pos) {
    afterMatch_ = AfterMatchState{};
    ways_.ForEach(pos, [&](const Way& way) {
        if (way.cost < afterMatch_.cost) {
            afterMatch_.cost = way.cost;
            afterMatch_.way = way;
        }
    });
}

// Whether a way into `pos` is of use: not when the cheapest way there, or the least potential, leaves it
// none; a cut one only when it is the cheapest.
bool BoundedParser::Admits(std::uint32_t pos, std::uint32_t cost, std::uint32_t gain, bool cut) const {
    std::uint32_t cheapest = ways_.Cheapest(pos);
    if (cut) return cost < cheapest;
    if (cheapest != NoState && cost >= cheapest + gain) return false;
    return cost < cheapest || table_.Empty() ||
           static_cast<std::int32_t>(cost) - LiteralSum(pos) < table_.Least() + static_cast<std::int32_t>(gain);
}

// Repeats from every live last offset, then short and normal matches; returns the longest copy seen.
//
// A match cut shorter than its offset copies here is "cut": only its cost counts, never its last offset,
// so it goes into the cheapest after-match state but never into the table. A literal-type token after it
// would copy a byte the same offset copies too; the longer match does that for at most 2 more bits a byte
// (3 where a short match becomes a normal one) against 7 or more, and leaves the same last offset, or an
// after-match state, whose matches cost no more and which a repeat of that offset would only have
// carried on. So the one match of each offset that can keep its last offset is the whole one, and a cut
// length needs only the cheapest way there: once for each cost class of offset, not once for each offset.
std::uint32_t BoundedParser::Expand(std::uint32_t pos, std::uint32_t maxLength) {
    std::uint32_t longest = 0;
    AfterLiteralState afterLiteral = Repeats(pos, maxLength, longest);
    Matches(pos, maxLength, afterLiteral, longest);
    return longest;
}

// The repeats at `pos`; gives the cheapest state after a literal-type token there, whose node they make.
BoundedParser::AfterLiteralState BoundedParser::Repeats(std::uint32_t pos, std::uint32_t maxLength,
                                                        std::uint32_t& longest) {
    std::int32_t sum = LiteralSum(pos);
    std::size_t stale = 0;
    AfterLiteralState afterLiteral;
    for (PotentialEntry& entry : table_.Entries()) {
        if (!table_.Live(entry)) {
            ++stale;
            continue;
        }
        std::uint32_t rep = entry.rep;
        if (rep == table_.LeastRep()) afterLiteral.node = NodeOf(entry);
        if (rep == 0 || rep > pos || data_[pos] != data_[pos - rep]) continue;
        std::uint32_t length = finder_.CommonLength(pos, rep, maxLength);
        if (length < MinGamma) continue;
        longest = std::max(longest, length);
        auto cost = static_cast<std::uint32_t>(sum + entry.potential);
        std::uint32_t node = NoState;  // made once a way is kept
        auto gain = static_cast<std::uint32_t>(entry.gain);
        std::uint32_t first = length >= limits_.longMatch ? length : MinGamma;
        for (std::uint32_t l = first; l <= length; ++l) {
            bool cut = l < length;
            std::uint32_t wayCost = cost + RepeatBits(l);
            if (!Admits(pos + l, wayCost, gain, cut)) continue;
            if (node == NoState) node = NodeOf(entry);
            ways_.Store(pos + l, Way{wayCost, rep, node, l, NoState, cut});
        }
    }
    if (stale > table_.Entries().size() / 2 + 16) table_.Compact();
    if (afterLiteral.node != NoState) afterLiteral.cost = static_cast<std::uint32_t>(sum + table_.Least());
    return afterLiteral;
}

// The short and normal matches the match finder gave for `pos`, from the cheaper state of the two flags.
void BoundedParser::Matches(std::uint32_t pos, std::uint32_t maxLength, const AfterLiteralState& afterLiteral,
                            std::uint32_t& longest) {
    std::uint32_t afterMatchNode = afterMatch_.cost == NoState || matches_.empty() ? NoState : AfterMatchNode(pos);
    std::uint32_t covered = 1;  // the longest match so far
    std::optional<CostClass> costClass;
    std::uint32_t classCut = 1;  // the longest cut its cost class has had
    for (const Match& match : matches_) {
        std::uint32_t length = std::min(match.length, maxLength);
        longest = std::max(longest, length);
        std::uint32_t first = limits_.everyLength ? ShortMinLength : std::min(covered + 1, length);
        if (length >= limits_.longMatch) first = length;
        covered = std::max(covered, length);
        std::uint32_t offset = match.offset;
        if (offset > MaxOffset) continue;
        CostClass matchClass = CostClassOf(offset);
        if (costClass != matchClass) {
            costClass = matchClass;
            classCut = 1;
        }
        if (first < length) {
            first = std::max(first, std::min(classCut + 1, length));
            classCut = std::max(classCut, length - 1);
        }
        std::uint32_t gain = GainOf(offset);
        // A normal match's bits from each flag's cheapest state, all but its length's gamma.
        std::uint32_t normalAfterLiteral =
            afterLiteral.cost == NoState ? NoState : afterLiteral.cost + 2 + matchClass.highAfterLiteral + 8;
        std::uint32_t normalAfterMatch =
            afterMatch_.cost == NoState ? NoState : afterMatch_.cost + 2 + matchClass.highAfterMatch + 8;
        for (std::uint32_t l = first; l <= length; ++l) {
            std::uint32_t cost = NoState;
            std::uint32_t prev = NoState;
            auto take = [&](std::uint32_t from, std::uint32_t bits, std::uint32_t node) {
                if (from != NoState && from + bits < cost) {
                    cost = from + bits;
                    prev = node;
                }
            };
            if (matchClass.shortRange && l <= ShortMaxLength) {
                take(afterLiteral.cost, ShortMatchBits, afterLiteral.node);
                take(afterMatch_.cost, ShortMatchBits, afterMatchNode);
            } else if (l >= matchClass.adjust + MinGamma) {
                std::uint32_t lengthBits = GammaBits(l - matchClass.adjust);
                take(normalAfterLiteral, lengthBits, afterLiteral.node);
                take(normalAfterMatch, lengthBits, afterMatchNode);
            }
            bool cut = l < length;
            if (cost != NoState && Admits(pos + l, cost, gain, cut)) {
                ways_.Store(pos + l, Way{cost, offset, prev, l, NoState, cut});
            }
        }
    }
}

// The ways into `pos` enter the table, for the positions after it; those the cheapest of them leaves no
// use go.
void BoundedParser::Fold(std::uint32_t pos) {
    std::int32_t sum = LiteralSum(pos);
    ways_.Release(pos, [&](const Way& way) {
        std::uint32_t gain = GainOf(way.rep);
        if (way.cut || way.cost >= afterMatch_.cost + gain) return;
        table_.Improve(way.rep, static_cast<std::int32_t>(way.cost) - sum, gain, PotentialOrigin{way.prev, pos, way.length},
                       NoState);
    });
}

ParseState BoundedParser::Trace(std::uint32_t end, std::vector<Token>& tokens) {
    // The cheapest state at the end, after a match or after a literal-type token.
    FindCheapestAfterMatch(end);
    std::uint32_t node = NoState;
    bool afterMatch = false;
    if (afterMatch_.cost != NoState) {
        node = AfterMatchNode(end);
        afterMatch = true;
    }
    if (!table_.Empty() && std::int64_t{LiteralSum(end)} + table_.Least() < std::int64_t{afterMatch_.cost}) {
        node = NodeOf(table_.LeastEntry());
        afterMatch = false;
    }
    ParseState state{afterMatch, trace_[node].rep};
    trace_.AppendTokens(data_, node, end, tokens);
    return state;
}

}  // namespace apack
