/*
 * Keeps the lowest potential seen for each last offset, in a vector found through a hash index
 * with linear probing. Improve enters or lowers an entry and tracks the least potential, which
 * decides what Compact keeps. Clear must come before the first Improve, since it gives the index
 * its size.
 */
#include "potential_table.h"

#include <limits>

namespace apack {

void PotentialTable::Clear() {
    entries_.clear();
    index_.assign(MinIndexSize, NoState);
    least_ = std::numeric_limits<std::int32_t>::max();
    leastRep_ = NoState;
}

// Ends at the slot of rep or at the empty one where it belongs; the mask needs a power-of-two
// size, the loop an empty slot.
std::uint32_t& PotentialTable::Place(std::uint32_t rep) {
    std::size_t mask = index_.size() - 1;
    for (std::size_t i = ((rep * 0x9E3779B1u) >> 7) & mask;; i = (i + 1) & mask) {
        if (index_[i] == NoState || entries_[index_[i]].rep == rep) return index_[i];
    }
}

void PotentialTable::Compact() {
    std::size_t kept = 0;
    for (const PotentialEntry& entry : entries_) {
        if (Live(entry)) entries_[kept++] = entry;
    }
    entries_.resize(kept);
    // Leaves the index under a quarter full: 16 kept entries need 4 * 17 = 68, so 128 slots.
    std::size_t size = MinIndexSize;
    while (size < 4 * (kept + 1)) size *= 2;
    index_.assign(size, NoState);
    for (std::uint32_t i = 0; i < kept; ++i) Place(entries_[i].rep) = i;
}

void PotentialTable::Improve(std::uint32_t rep, std::int32_t potential, std::uint32_t gain,
                             const PotentialOrigin& origin, std::uint32_t node) {
    std::uint32_t* place = &Place(rep);
    if (*place == NoState) {
        // Half full at most, so that a search ends soon.
        if (2 * (entries_.size() + 1) > index_.size()) {
            Compact();
            // Compact has rebuilt the index, so the old place no longer holds.
            place = &Place(rep);
        }
        *place = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(PotentialEntry{rep, potential, static_cast<std::int32_t>(gain), node, origin});
    } else {
        PotentialEntry& entry = entries_[*place];
        if (potential >= entry.potential) return;
        entry.potential = potential;
        entry.node = node;
        entry.origin = origin;
    }
    if (potential < least_) {
        least_ = potential;
        leastRep_ = rep;
    }
}

}  // namespace apack
