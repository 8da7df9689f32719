// The bounded parse's ways into the positions ahead by a match, one list per position, until the parse
// reaches the position and folds them into its potential table. Their slots are reused through a free
// list, so the memory follows the ways pending at once, not all ever made.
#pragma once

#include <cstdint>
#include <vector>

#include "parse_trace.h"

namespace apack {

struct Way {
    std::uint32_t cost;
    std::uint32_t rep;   // the match's offset
    std::uint32_t prev;  // the trace node the match left
    std::uint32_t length;
    std::uint32_t next;  // the next way into the same position, or the next free one
    bool cut;            // shorter than its offset copies here: only its cost counts
};

class PositionWays {
public:
    // Empty lists for the positions [start, end].
    void Reset(std::uint32_t start, std::uint32_t end);

    // The cheapest way stored into `pos` so far, or NoState.
    std::uint32_t Cheapest(std::uint32_t pos) const { return cheapest_[pos - start_]; }
    void Store(std::uint32_t pos, const Way& way);

    // Calls visit(way) for each way into `pos`, the last stored first.
    template <typename Visit>
    void ForEach(std::uint32_t pos, Visit visit) const {
        for (std::uint32_t w = heads_[pos - start_]; w != NoState; w = ways_[w].next) visit(ways_[w]);
    }
    // The same, taking the ways off the list and freeing their slots.
    template <typename Visit>
    void Release(std::uint32_t pos, Visit visit) {
        std::uint32_t& head = heads_[pos - start_];
        for (std::uint32_t w = head; w != NoState;) {
            Way way = ways_[w];
            ways_[w].next = free_;
            free_ = w;
            w = way.next;
            visit(way);
        }
        head = NoState;
    }

private:
    std::uint32_t start_ = 0;
    std::vector<std::uint32_t> heads_;     // first way into each position
    std::vector<std::uint32_t> cheapest_;  // cheapest way into each position so far
    std::vector<Way> ways_;
    std::uint32_t free_ = NoState;
};

}  // namespace apack
