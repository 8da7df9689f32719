// The exact parse for small inputs: the cheapest stream the format allows, found by keeping every state
// (position, last offset, after-match flag) except those a proof shows cannot lead to anything cheaper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "token.h"

namespace apack {

// Tokens for everything after the first byte; nothing when the input is larger than ExhaustiveSize or
// the search would take more than `budget` steps (a step is one way of reaching a state weighed).
// `cutsApart`: a match shorter than its offset copies leaves no state of its own, only a start for
// matches (the same optimum, in far fewer states where long copies come from many offsets at once).
std::optional<std::vector<Token>> ParseExact(std::span<const std::uint8_t> data, std::uint64_t budget,
                                             bool cutsApart = false);

}  // namespace apack
