/*
 * Queues ways under the position they lead to: each takes a slot from the free list, or a new one
 * at the vector's end, and becomes its position's list head.
 */
#include "position_ways.h"

#include <algorithm>
#include <cstddef>

namespace apack {

void PositionWays::Reset(std::uint32_t start, std::uint32_t end) {
    start_ = start;
    std::size_t positions = std::size_t{end} - start + 1;
    heads_.assign(positions, NoState);
    cheapest_.assign(positions, NoState);
    ways_.clear();
    free_ = NoState;
}

void PositionWays::Store(std::uint32_t pos, const Way& way) {
    std::uint32_t& cheapest = cheapest_[pos - start_];
    cheapest = std::min(cheapest, way.cost);
    std::uint32_t slot;
    if (free_ != NoState) {
        slot = free_;
        // Read before the way overwrites the slot, whose link still leads to the next free one.
        free_ = ways_[slot].next;
    } else {
        slot = static_cast<std::uint32_t>(ways_.size());
        ways_.emplace_back();
    }
    std::uint32_t& head = heads_[pos - start_];
    ways_[slot] = way;
    ways_[slot].next = head;
    head = slot;
}

}  // namespace apack
