// Candidate matches for each position, from a binary tree of the earlier suffixes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace apack {

struct Match {
    std::uint32_t offset;
    std::uint32_t length;
};

struct MatchFinderLimits {
    std::uint32_t maxDepth = 1u << 30;  // tree nodes visited per position
    std::uint32_t niceLength = 1024;    // a match this long ends the search; it is then extended in place
    std::uint32_t window = 1u << 24;    // farthest offset reported
    std::uint32_t chainDepth = 0;       // nearest earlier positions with the same first two bytes also reported
    // Nearest earlier positions, for each gap of 3 to 8 bytes, with the same first two bytes and the same
    // two bytes that far on, also reported: their offset copies here and again a few bytes later, where
    // a repeat match can take it up after the bytes in between.
    std::uint32_t gapDepth = 0;
    // 3: the trees hold the positions of the same three bytes (hashed), which keeps them shallow where
    // a few symbols make up everything (levels); the nearest position with the same two bytes is then
    // reported on its own, for the short matches. Not together with the chains.
    std::uint32_t keyBytes = 2;
    // With keyBytes 3: the number of trees is 2 to this power (16 to 24). More trees are shallower, which
    // saves a cache miss at each level on large inputs where three bytes take many values.
    std::uint32_t hashBits = 16;
};

// The tree holds every earlier position with the same first two bytes, ordered by suffix, with the newest
// at the root. The search path for a position therefore meets, for every length, the nearest earlier
// position sharing that many bytes: the matches come out with offsets growing and each new longest one
// is the nearest of its length. The other nodes on the path are reported as well, and so are the nearest
// positions on a plain chain of the same two bytes and on the gap chains: a match that is not the
// cheapest of its length can still pay by leaving its offset for a later repeat match.
class MatchFinder {
public:
    MatchFinder(std::span<const std::uint8_t> data, const MatchFinderLimits& limits);

    // Adds position `pos` to the tree and fills `matches` with its candidates, nearest first, each offset once.
    // Positions must be given in increasing order, each one once.
    void Advance(std::uint32_t pos, std::vector<Match>& matches);
    // Adds position `pos` to the tree without collecting its matches (inside a match taken whole).
    void Skip(std::uint32_t pos);
    // How many bytes from `pos` on, at most `limit` (which must stay within the data), copy from `offset`
    // back. Positions must not decrease from call to call, nor fall behind those given to Advance.
    std::uint32_t CommonLength(std::uint32_t pos, std::uint32_t offset, std::uint32_t limit);

private:
    // Inserts `pos`; with `matches`, also collects the tree path. Returns the longest length found.
    std::uint32_t Insert(std::uint32_t pos, std::vector<Match>* matches);
    void AddChain(std::uint32_t pos, std::vector<Match>& matches);
    // With keyBytes 3: records `pos` by its two bytes; with `matches`, reports the nearest one before.
    void AddNearest2(std::uint32_t pos, std::vector<Match>* matches);
    // Links `pos` into the gap chains; with `matches`, also reports what they hold that is not there yet.
    void AddGaps(std::uint32_t pos, std::vector<Match>* matches);
    std::uint32_t GapKey(std::uint32_t pos, std::uint32_t gap) const;

    std::span<const std::uint8_t> data_;
    MatchFinderLimits limits_;
    std::vector<std::uint32_t> heads_;
    std::vector<std::uint32_t> smaller_;
    std::vector<std::uint32_t> larger_;
    std::uint32_t hashShift_ = 16;  // with keyBytes 3: the hashed key's top bits name its tree
    std::uint32_t ring_;  // mask of a node's place in smaller_ and larger_ (all ones below the ring's size)
    std::vector<std::uint32_t> chain_;
    std::vector<std::uint32_t> ends_;  // with the chain, by offset: how far the bytes are known to agree
    std::vector<Match> merged_;
    std::vector<std::uint32_t> gapHeads_;   // by gap and key
    std::vector<std::uint32_t> gapChains_;  // by gap and position
    std::vector<std::uint32_t> nearest2_;   // with keyBytes 3: the last position of each two bytes
};

}  // namespace apack
