/*
 * Keeps parse states in one growing array, each linked by index to the state its match left, and
 * turns a chosen chain back into tokens. Indexes stay valid as the array grows, until it is
 * cleared. The chain is walked from its last state to its first, so tokens come out backwards and
 * are reversed at the end.
 */
#include "parse_trace.h"

#include <algorithm>
#include <cstddef>

namespace apack {

std::uint32_t ParseTrace::Start(std::uint32_t pos, std::uint32_t rep, bool afterMatch) {
    nodes_.push_back(TraceNode{NoState, pos, rep, 0, afterMatch});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t ParseTrace::Add(std::uint32_t prev, std::uint32_t pos, std::uint32_t rep, std::uint32_t length) {
    // The length must fit 16 bits; MaxMatchLength, 65535, just does.
    nodes_.push_back(TraceNode{prev, pos, rep, static_cast<std::uint16_t>(length), true});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

void ParseTrace::AppendTokens(std::span<const std::uint8_t> data, std::uint32_t node, std::uint32_t end,
                              std::vector<Token>& tokens) const {
    std::size_t first = tokens.size();
    for (std::uint32_t pos = end;;) {
        const TraceNode& here = nodes_[node];
        while (pos > here.pos) tokens.push_back(LiteralTokenAt(data, --pos));
        if (here.prev == NoState) break;
        const TraceNode& prev = nodes_[here.prev];
        // With prev.pos 10, here.pos 15 and length 3, the match starts at 12; the next round adds
        // literals for 11 and 10.
        std::uint32_t start = here.pos - here.length;
        // The match repeats when it leaves the offset it started with after a literal-type token; else
        // it names its offset, as a short match where one can hold it.
        bool prevAfterMatch = start == prev.pos && prev.afterMatch;
        // Right after a match the bias is 2, so gamma 2 means high part 0 and cannot mark a
        // repeat.
        if (!prevAfterMatch && prev.rep == here.rep) {
            tokens.push_back({TokenKind::RepeatMatch, here.rep, here.length});
        } else if (here.rep <= ShortMaxOffset && here.length <= ShortMaxLength) {
            tokens.push_back({TokenKind::ShortMatch, here.rep, here.length});
        } else {
            tokens.push_back({TokenKind::NormalMatch, here.rep, here.length});
        }
        pos = start;
        node = here.prev;
    }
    // Tokens that were in the vector before the call keep their order.
    std::reverse(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
}

}  // namespace apack
