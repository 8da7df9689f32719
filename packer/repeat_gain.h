// The rule both parsers drop states by. Let A have last offset r and B, of the same after-match flag,
// any other. B can take A's tokens one by one at the same cost until A's first repeat of r; there B
// writes the same copy as a short or normal match of offset r, after which both states are the same.
// So A can save at most what that match costs over the repeat, and is of no use once it costs that
// much more than the cheapest state of its flag.
#pragma once

#include <cstdint>
#include <limits>

#include "format.h"

namespace apack {

inline constexpr std::uint32_t NoGainBound = std::numeric_limits<std::uint32_t>::max();

// The most bits a last offset can save over the cheapest state of its flag: none without an offset, 8
// below 128 (a short match against a repeat of 2 or 3, a normal match of H = 3 and L - 2 against a
// repeat of L), 10 below 1280 (H up to 7). From 1280 on a repeat of two bytes has no such match, and
// no bound holds.
inline constexpr std::uint32_t RepeatGain(std::uint32_t rep) {
    if (rep == 0) return 0;
    if (rep < MidOffsetStart) return 8;
    if (rep < FarOffsetStart) return 10;
    return NoGainBound;
}

// What a normal match of a far offset costs over a repeat of the same length: where RepeatGain has no
// bound, the bounded parse lets the offset go at this, a choice that only bounds its work.
inline constexpr std::uint32_t FarRepeatAllowance(std::uint32_t rep) {
    return 6 + GammaBits((rep >> 8) + HighBias(false));
}

}  // namespace apack
