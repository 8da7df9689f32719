// The states of the bounded parse that a token starts from, kept so that the cheapest parse of a block
// can be read back from its last state.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "token.h"

namespace apack {

// No node, way or offset; as a cost, a state no token sequence has reached.
inline constexpr std::uint32_t NoState = std::numeric_limits<std::uint32_t>::max();

// A state reached by a match (or the block's first state): the match that ends at `pos` left the state
// `prev`, after the literal-type tokens from prev's position up to the match's start.
struct TraceNode {
    std::uint32_t prev;  // NoState for the block's first state
    std::uint32_t pos;
    std::uint32_t rep;  // the last offset after the match
    std::uint16_t length;
    bool afterMatch;
};

class ParseTrace {
public:
    void Clear() { nodes_.clear(); }
    // The block's first state.
    std::uint32_t Start(std::uint32_t pos, std::uint32_t rep, bool afterMatch);
    // A state after a match of `length` ending at `pos`, from the state `prev`.
    std::uint32_t Add(std::uint32_t prev, std::uint32_t pos, std::uint32_t rep, std::uint32_t length);
    const TraceNode& operator[](std::uint32_t node) const { return nodes_[node]; }

    // Appends the tokens that lead from the block's first state to `node` and on, by literal-type tokens,
    // up to `end`, in stream order.
    void AppendTokens(std::span<const std::uint8_t> data, std::uint32_t node, std::uint32_t end,
                      std::vector<Token>& tokens) const;

private:
    std::vector<TraceNode> nodes_;
};

}  // namespace apack
