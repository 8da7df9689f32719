// The optimal parse: the cheapest token sequence under the exact bit cost of every token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "match_finder.h"
#include "progress_hook.h"
#include "token.h"

namespace apack {

// Steps of the exact search before it gives way to the bounded one, which bounds its time and memory
// (about 0.3 s and 30 MB): a level file takes a few hundred thousand, 4 KiB of text about five million.
inline constexpr std::uint64_t ExactSearchBudget = 8'000'000;
inline constexpr std::uint64_t NoBudget = std::numeric_limits<std::uint64_t>::max();

struct ParseLimits {
    std::uint32_t blockLength = 1u << 16;  // positions parsed together; a block ends on its cheapest state
    std::uint32_t longMatch = 512;     // a match this long is taken whole, without weighing shorter cuts
    bool everyLength = true;           // every cut of every candidate, not only of the nearest for each length
    bool exact = false;                // the exact search first, these limits only where it would take too long
    std::uint64_t exactBudget = ExactSearchBudget;  // steps the exact search may take; NoBudget for any
    bool exactCutsApart = false;       // the exact search keeps no state for a match cut short (exact_parser.h)
    // Bits above the cheapest state a last offset is kept for, at most what a repeat of it can save
    // (the default); fewer keep fewer offsets for later repeats, for speed.
    std::uint32_t repeatSlack = std::numeric_limits<std::uint32_t>::max();
    // The fastest level's parse (fast_parser.h): one state per position, hash chains of finder.maxDepth.
    bool fast = false;
    MatchFinderLimits finder;
};

// Inputs up to this size (level files are far smaller) get the exact search.
inline constexpr std::size_t ExhaustiveSize = 4096;

// Compression levels: every one writes the same format. The default is the search that suits level
// files; the fastest is for large inputs such as an archive; the best may take several times as long.
inline constexpr int FastestLevel = 1;
inline constexpr int DefaultLevel = 6;
inline constexpr int BestLevel = 9;

// Limits that suit an input of this size at a level (clamped to FastestLevel..BestLevel).
ParseLimits LimitsFor(std::size_t size, int level);
// At the default level: the exact search for level files, bounded in time and memory above.
ParseLimits LimitsForSize(std::size_t size);

// Hears the tokens of a parse in stream order, a block at a time.
using TokenSink = std::function<void(std::span<const Token>)>;

// The block loop of every parse: positions 1 to size, limits.blockLength (at least 1) at a time.
// parseBlock(start, end, tokens) gives the tokens of [start, end); they go to sink, and progress
// hears of each block done.
using BlockParse = std::function<void(std::uint32_t start, std::uint32_t end, std::vector<Token>& tokens)>;
void ParseInBlocks(std::uint32_t size, const ParseLimits& limits, const TokenSink& sink, const ProgressHook& progress,
                   const BlockParse& parseBlock);

// Tokens for everything after the first byte, which the stream holds as it is.
void Parse(std::span<const std::uint8_t> data, const ParseLimits& limits, const TokenSink& sink,
           const ProgressHook& progress = {});
std::vector<Token> Parse(std::span<const std::uint8_t> data, const ParseLimits& limits,
                         const ProgressHook& progress = {});
std::vector<Token> Parse(std::span<const std::uint8_t> data);

}  // namespace apack
