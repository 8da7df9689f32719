// Decoding in the packer's tests: every stream goes to the decoder and to the reference decoder, and
// the test fails where the two differ in status, output or stream offset.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "decoder.h"
#include "reference_decoder.h"

inline apack::DecodeResult DecodeBoth(std::span<const std::uint8_t> stream, std::size_t limit) {
    apack::DecodeResult fast = apack::Decode(stream, limit);
    apack::DecodeResult reference = apack::ReferenceDecode(stream, limit);
    EXPECT_EQ(fast.status, reference.status) << "of a stream of " << stream.size() << " bytes";
    EXPECT_EQ(fast.streamOffset, reference.streamOffset) << "of a stream of " << stream.size() << " bytes";
    EXPECT_TRUE(fast.bytes == reference.bytes) << "outputs of " << fast.bytes.size() << " and "
                                               << reference.bytes.size() << " bytes differ";
    return fast;
}
