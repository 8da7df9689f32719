// The optimal parse: the cheapest token sequence under the exact bit cost of every token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "match_finder.h"
#include "progress.h"
#include "token.h"

namespace apack {

struct ParseLimits {
    std::uint32_t blockLength = 1u << 16;  // positions parsed together; a block ends on its cheapest state
    std::uint32_t longMatch = 512;     // a match this long is taken whole, without weighing shorter cuts
    bool everyLength = true;           // every cut of every candidate, not only of the nearest for each length
    bool exact = false;                // the exact search first, these limits only where it would take too long
    MatchFinderLimits finder;
};

// Inputs up to this size (level files are far smaller) get the exact search.
inline constexpr std::size_t ExhaustiveSize = 4096;

// Limits that suit an input of this size: the exact search for level files, bounded in time and memory above.
ParseLimits LimitsForSize(std::size_t size);

// Tokens for everything after the first byte, which the stream holds as it is.
std::vector<Token> Parse(std::span<const std::uint8_t> data, const ParseLimits& limits,
                         const ProgressHook& progress = {});
std::vector<Token> Parse(std::span<const std::uint8_t> data);

}  // namespace apack
