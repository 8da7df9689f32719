// The search for each level and size of input, and the parse that runs it: the exact search
// (exact_parser.cpp) where it is asked for and stays within its budget, else the bounded one
// (bounded_parser.cpp) block by block.
#include "parser.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

#include "bounded_parser.h"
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
constexpr std::size_t MidSize = std::size_t{1} << 16;

// One cheapest way per position, every token priced exactly.
ParseLimits FastestLimits(std::size_t size) {
    ParseLimits limits;
    limits.fast = true;
    limits.blockLength = FastBlock;
    limits.longMatch = FastNice;
    limits.finder.keyBytes = 3;
    limits.finder.maxDepth = FastDepth;
    limits.finder.niceLength = FastNice;
    limits.finder.hashBits = FastHashBits(size);
    return limits;
}

// The exact search; where it would take too long (long copies at many offsets at once), every
// earlier position is a candidate, at its whole length, and every cut of it is weighed. At the
// best level the exact search keeps no state for a cut match, which bounds it without a budget.
ParseLimits ExactLimits(int level) {
    ParseLimits limits;
    limits.exact = true;
    limits.exactBudget = level == BestLevel ? NoBudget : ExactSearchBudget;
    limits.exactCutsApart = level == BestLevel;
    limits.blockLength = ExhaustiveSize;
    limits.longMatch = MaxMatchLength;
    limits.finder.niceLength = MaxMatchLength;
    limits.finder.chainDepth = ExhaustiveSize;
    return limits;
}

// The bounded search in blocks of 16 KiB, trees of two bytes visited 32 deep, matches of 128 bytes
// or more taken whole.
ParseLimits BoundedLimits() {
    ParseLimits limits;
    limits.blockLength = 1u << 14;
    limits.longMatch = 128;
    limits.everyLength = false;
    limits.finder.maxDepth = 32;
    limits.finder.niceLength = 256;
    return limits;
}

// Below the default: trees of three bytes with fewer nodes visited, fewer last offsets kept, no
// chains, and long matches taken whole from 64 or 128 bytes on: within a few percent of the size in
// a fraction of the time.
ParseLimits QuickLimits(int level) {
    struct Quick {
        std::uint32_t depth, slack, longMatch;
    };
    static constexpr Quick Quicks[] = {{21, 2, 64}, {24, 2, 64}, {28, 3, 128}, {32, 4, 128}};
    const Quick& quick = Quicks[level - FastestLevel - 1];
    ParseLimits limits = BoundedLimits();
    limits.finder.keyBytes = 3;
    limits.finder.maxDepth = quick.depth;
    limits.repeatSlack = quick.slack;
    limits.longMatch = quick.longMatch;
    limits.finder.niceLength = quick.longMatch;
    return limits;
}

// Up to 64 KiB (tiles, maps, text, code of a game) the 16 nearest earlier positions with the same
// two bytes are candidates too, and for each gap of 3 to 8 bytes the 2 nearest with the same two
// bytes that far on as well: the offsets they leave pay in later repeat matches. Only matches of
// 1 KiB or more are taken whole there, and candidates are measured up to that: in runs and repeating
// patterns (zeros between tiles, rows of a map) a shorter whole match skips the places where a
// cheaper copy would end.
ParseLimits ChainLimits(int level) {
    ParseLimits limits = BoundedLimits();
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
    return limits;
}

}  // namespace

ParseLimits LimitsForSize(std::size_t size) { return LimitsFor(size, DefaultLevel); }

void ParseInBlocks(std::uint32_t size, const ParseLimits& limits, const TokenSink& sink, const ProgressHook& progress,
                   const BlockParse& parseBlock) {
    std::vector<Token> tokens;
    std::uint32_t blockLength = std::max<std::uint32_t>(limits.blockLength, 1);
    for (std::uint32_t start = 1; start < size;) {
        std::uint32_t end = start + std::min(blockLength, size - start);
        tokens.clear();
        parseBlock(start, end, tokens);
        sink(tokens);
        start = end;
        if (progress) progress(start, size);
    }
}

ParseLimits LimitsFor(std::size_t size, int level) {
    level = std::clamp(level, FastestLevel, BestLevel);
    if (level == FastestLevel) return FastestLimits(size);
    if (level < DefaultLevel) return QuickLimits(level);
    if (size <= ExhaustiveSize) return ExactLimits(level);
    return size <= MidSize ? ChainLimits(level) : BoundedLimits();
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
    BoundedParser parser(data, limits, finder);
    ParseState state;
    ParseInBlocks(static_cast<std::uint32_t>(data.size()), limits, sink, progress,
                  [&](std::uint32_t start, std::uint32_t end, std::vector<Token>& tokens) {
                      state = parser.Run(start, end, state, tokens);
                  });
}

std::vector<Token> Parse(std::span<const std::uint8_t> data, const ParseLimits& limits, const ProgressHook& progress) {
    std::vector<Token> tokens;
    Parse(data, limits, [&](std::span<const Token> block) { tokens.insert(tokens.end(), block.begin(), block.end()); },
          progress);
    return tokens;
}

std::vector<Token> Parse(std::span<const std::uint8_t> data) { return Parse(data, LimitsForSize(data.size())); }

}  // namespace apack
