// The bounded parse, forward over each block: for inputs above the exact search's size, and for those
// below it where that search would take too long.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "match_finder.h"
#include "parser.h"
#include "parse_trace.h"
#include "position_ways.h"
#include "potential_table.h"
#include "token.h"

namespace apack {

// What the stream's meaning depends on at a block boundary.
struct ParseState {
    bool afterMatch = false;
    std::uint32_t rep = 0;
};

class BoundedParser {
public:
    BoundedParser(std::span<const std::uint8_t> data, const ParseLimits& limits, MatchFinder& finder)
        : data_(data), limits_(limits), finder_(finder) {}

    // Parses positions [start, end) from `initial`, appends the tokens and returns the state at `end`.
    ParseState Run(std::uint32_t start, std::uint32_t end, ParseState initial, std::vector<Token>& tokens);

private:
    // The cheapest state after a match at the position in hand: one of the ways into it, whose trace
    // node is made once a token starts from it.
    struct AfterMatchState {
        std::uint32_t cost = NoState;
        std::uint32_t node = NoState;
        Way way{};
    };
    // The cheapest state at a position after a literal-type token: the least potential.
    struct AfterLiteralState {
        std::uint32_t cost = NoState;
        std::uint32_t node = NoState;
    };

    void Reset(std::uint32_t start, std::uint32_t end);
    std::uint32_t GainOf(std::uint32_t rep) const;
    std::int32_t LiteralSum(std::uint32_t pos) const { return static_cast<std::int32_t>(literalSum_[pos - start_]); }

    std::uint32_t NodeOf(PotentialEntry& entry);
    std::uint32_t AfterMatchNode(std::uint32_t pos);
    void FindCheapestAfterMatch(std::uint32_t pos);

    bool Admits(std::uint32_t pos, std::uint32_t cost, std::uint32_t gain, bool cut) const;
    std::uint32_t Expand(std::uint32_t pos, std::uint32_t maxLength);
    AfterLiteralState Repeats(std::uint32_t pos, std::uint32_t maxLength, std::uint32_t& longest);
    void Matches(std::uint32_t pos, std::uint32_t maxLength, const AfterLiteralState& afterLiteral,
                 std::uint32_t& longest);
    void Fold(std::uint32_t pos);
    ParseState Trace(std::uint32_t end, std::vector<Token>& tokens);

    std::span<const std::uint8_t> data_;
    const ParseLimits& limits_;
    MatchFinder& finder_;
    std::uint32_t start_ = 0;
    std::vector<std::uint32_t> literalSum_;  // bits of literal-type tokens from the block start to each position
    ParseTrace trace_;
    PositionWays ways_;
    PotentialTable table_;
    AfterMatchState afterMatch_;
    std::vector<Match> matches_;
};

}  // namespace apack
