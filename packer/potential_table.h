// The bounded parse's states after a literal-type token, one per last offset: a literal-type token
// costs what its position decides, whatever the state, and keeps the last offset, so such a state at any
// later position costs the literal sum there plus a number that depends on its last offset alone, its
// potential.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parse_trace.h"

namespace apack {

// The match a potential comes from; it becomes a trace node only once a token starts from it.
struct PotentialOrigin {
    std::uint32_t prev;  // the trace node the match left
    std::uint32_t pos;   // where the match ends
    std::uint32_t length;
};

struct PotentialEntry {
    std::uint32_t rep;
    std::int32_t potential;
    std::int32_t gain;   // what the last offset may save (the parse's limits applied)
    std::uint32_t node;  // NoState until made from `origin`
    PotentialOrigin origin;
};

// The entries in a vector, found through an open-addressed index of their places.
class PotentialTable {
public:
    void Clear();

    // Lowers the potential of `rep` (entering it with `gain` if new), and the least one with it.
    void Improve(std::uint32_t rep, std::int32_t potential, std::uint32_t gain, const PotentialOrigin& origin,
                 std::uint32_t node);
    // Whether a state can still use the entry: its potential is less than its gain above the least.
    bool Live(const PotentialEntry& entry) const {
        return entry.potential < least_ + entry.gain || entry.rep == leastRep_;
    }
    // Drops the entries no state can use any more (the least potential only falls).
    void Compact();

    std::vector<PotentialEntry>& Entries() { return entries_; }
    bool Empty() const { return leastRep_ == NoState; }
    std::int32_t Least() const { return least_; }
    std::uint32_t LeastRep() const { return leastRep_; }
    PotentialEntry& LeastEntry() { return entries_[Place(leastRep_)]; }

private:
    static constexpr std::size_t MinIndexSize = 64;
    std::uint32_t& Place(std::uint32_t rep);

    std::vector<PotentialEntry> entries_;
    std::vector<std::uint32_t> index_;
    std::int32_t least_ = 0;  // the least potential in the table, and its offset
    std::uint32_t leastRep_ = NoState;
};

}  // namespace apack
