// The fastest level's parse: one state per position, matches from short hash chains.
#pragma once

#include <cstdint>
#include <span>

#include "parser.h"
#include "progress.h"

namespace apack {

// Tokens for everything after the first byte, a block of `limits.blockLength` positions at a time.
// It weighs, at every position, the one cheapest way there found so far (its cost in exact bits, its
// last offset and after-match flag): a literal-type token, a repeat of that last offset, and the
// matches of the `limits.finder.maxDepth` nearest earlier positions with the same three bytes and of
// the nearest with the same two. A match of `limits.longMatch` bytes or more is taken whole.
void ParseFast(std::span<const std::uint8_t> data, const ParseLimits& limits, const TokenSink& sink,
               const ProgressHook& progress);

}  // namespace apack
