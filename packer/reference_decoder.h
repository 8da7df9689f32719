// The reference decoder, kept as the oracle of the tests: the same results as Decode, byte by byte.
#pragma once

#include "decoder.h"

namespace apack {

// What Decode gives for the stream, status, bytes so far and stream offset alike.
DecodeResult ReferenceDecode(std::span<const std::uint8_t> stream, std::size_t outputLimit);

}  // namespace apack
