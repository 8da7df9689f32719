// Decoding in the packer's tests: every stream goes to the decoder, whole and read in small pieces, and
// to the reference decoder, and the test fails where they differ in status, output or stream offset.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "decoder.h"
#include "reference_decoder.h"

inline apack::DecodeResult DecodeBoth(std::span<const std::uint8_t> stream, std::size_t limit) {
    apack::DecodeResult fast = apack::Decode(stream, limit);
    apack::DecodeResult reference = apack::ReferenceDecode(stream, limit);
    EXPECT_EQ(fast.status, reference.status) << "of a stream of " << stream.size() << " bytes";
    EXPECT_EQ(fast.streamOffset, reference.streamOffset) << "of a stream of " << stream.size() << " bytes";
    EXPECT_TRUE(fast.bytes == reference.bytes) << "outputs of " << fast.bytes.size() << " and "
                                               << reference.bytes.size() << " bytes differ";
    // Pieces of 32 bytes (the least) put a piece's end inside tokens of every kind.
    std::size_t at = 0;
    std::vector<std::uint8_t> written;
    apack::StreamDecodeResult streamed = apack::DecodeStream(
        [&](std::span<std::uint8_t> into, std::size_t& got) {
            got = std::min(into.size(), stream.size() - at);
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), got, into.begin());
            at += got;
            return true;
        },
        [&](std::span<const std::uint8_t> bytes) {
            written.insert(written.end(), bytes.begin(), bytes.end());
            return true;
        },
        limit, 32);
    EXPECT_EQ(streamed.status, reference.status) << "read in pieces";
    EXPECT_EQ(streamed.streamOffset, reference.streamOffset) << "read in pieces";
    EXPECT_EQ(streamed.outputSize, written.size());
    // A good stream's output is written whole; a bad one's, the pieces before its fault.
    bool prefix = written.size() <= reference.bytes.size() &&
                  std::equal(written.begin(), written.end(), reference.bytes.begin());
    EXPECT_TRUE(reference.status == apack::DecodeStatus::Ok ? written == reference.bytes : prefix)
        << "read in pieces, " << written.size() << " bytes written";
    return fast;
}
