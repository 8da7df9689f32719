// Round trips through the encoder and the decoder: a table of edge inputs, then many seeded ones, for
// the exhaustive parse and for the bounded one used on large inputs.
#include <gtest/gtest.h>

#include "decode_both.h"
#include "decoder.h"
#include "encoder.h"
#include "format.h"
#include "packer_test_data.h"
#include "parser.h"

namespace {

constexpr std::size_t Unbounded = std::size_t{1} << 26;

// Random bytes with the first `length` bytes repeated exactly `offset` later.
Bytes PhraseAt(std::size_t offset, std::size_t length, std::uint32_t seed) {
    Bytes data = RandomBytes(offset + length + 50, seed);
    for (std::size_t i = 0; i < length; ++i) data[offset + i] = data[i];
    return data;
}

Bytes AllByteValues() {
    Bytes data;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) data.push_back(static_cast<std::uint8_t>(round == 1 ? 255 - value : value));
    }
    return data;
}

Bytes Text() {
    std::string text;
    for (int line = 0; line < 200; ++line) {
        text += "Level " + std::to_string(line) + ": push every box onto a goal square, then walk away.\r\n";
    }
    return FromText(text);
}

void ExpectRoundTrip(const Bytes& input, int level = apack::DefaultLevel) {
    Bytes stream = apack::Compress(input, level);
    apack::DecodeResult result = DecodeBoth(stream, Unbounded);
    ASSERT_EQ(result.status, apack::DecodeStatus::Ok);
    ASSERT_EQ(result.bytes, input);
    ASSERT_LE(stream.size(), input.size() + input.size() / 8 + 3);
    ASSERT_LE(stream.size(), apack::StreamSizeBound(input.size()));
}

TEST(ApackRoundTrip, EdgeInputs) {
    struct Case {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x7F}},
        {"one zero byte", {0x00}},
        {"two bytes", FromText("ab")},
        {"short run", Bytes(3, 'z')},
        {"run of zeros", Bytes(1000, 0)},
        {"run longer than one match can copy", Bytes(apack::MaxMatchLength * 2 + 7, 'q')},
        {"all 256 byte values", AllByteValues()},
        {"phrase at offset 127", PhraseAt(127, 8, 1)},
        {"phrase at offset 128", PhraseAt(128, 8, 2)},
        {"phrase at offset 1279", PhraseAt(1279, 3, 3)},
        {"phrase at offset 1280", PhraseAt(1280, 3, 4)},
        {"phrase at offset 31999", PhraseAt(31999, 4, 5)},
        {"phrase at offset 32000", PhraseAt(32000, 4, 6)},
        {"phrase at offset 32001", PhraseAt(32001, 5, 7)},
        {"random, 100 KiB", RandomBytes(100 << 10, 8)},
        {"text", Text()},
        {"exhaustive size", MixedBytes(apack::ExhaustiveSize, 9)},
        {"just above it", MixedBytes(apack::ExhaustiveSize + 1, 10)},
        {"one byte, a few others, 4 KiB", Pattern(apack::ExhaustiveSize, 1, 11)},
        {"two bytes over and over, a few others, 4 KiB", Pattern(apack::ExhaustiveSize, 2, 12)},
        {"one byte, a few others, 40 KiB", Pattern(40 << 10, 1, 13)},
        {"three bytes over and over, a few others, 40 KiB", Pattern(40 << 10, 3, 14)},
    };
    for (int level : {apack::DefaultLevel, apack::FastestLevel}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", level " << level);
            ExpectRoundTrip(c.input, level);
        }
    }
}

// The phrase is found at its offset, whatever the offset class: the stream is shorter than the bytes.
// So at the fastest level too, whose parse is its own.
TEST(ApackRoundTrip, RepeatedPhrasesAreFoundAtEveryOffsetClass) {
    for (int level : {apack::DefaultLevel, apack::FastestLevel}) {
        for (std::size_t offset : {100u, 127u, 128u, 1279u, 1280u, 31999u, 32000u, 40000u}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", level " << level);
            Bytes data = PhraseAt(offset, 64, static_cast<std::uint32_t>(offset));
            std::vector<apack::Token> tokens = apack::Parse(data, apack::LimitsFor(data.size(), level));
            bool found = std::any_of(tokens.begin(), tokens.end(), [&](const apack::Token& token) {
                return token.kind == apack::TokenKind::NormalMatch && token.offset == offset && token.length >= 60;
            });
            EXPECT_TRUE(found);
            EXPECT_EQ(DecodeBoth(apack::Encode(data, tokens), Unbounded).bytes, data);
        }
    }
}

// Seeds 1 to 200 in runs of 40 (each run ends with a larger input), so that no one test carries the
// cost of all.
class SeededInputs : public testing::TestWithParam<std::uint32_t> {};

TEST_P(SeededInputs, RoundTrip) {
    for (std::uint32_t seed = GetParam(); seed < GetParam() + 40; ++seed) {
        SCOPED_TRACE(seed);
        std::size_t size = seed % 40 == 0 ? 2000 + seed * 10 : 1 + seed * 3;
        ExpectRoundTrip(seed % 3 == 0 ? RandomBytes(size, seed, 1 + seed % 5) : MixedBytes(size, seed));
    }
}

INSTANTIATE_TEST_SUITE_P(ApackRoundTrip, SeededInputs, testing::Values(1u, 41u, 81u, 121u, 161u),
                         [](const testing::TestParamInfo<std::uint32_t>& test) {
                             return "seeds_" + std::to_string(test.param) + "_to_" + std::to_string(test.param + 39);
                         });

// The bounded parse with tiny blocks and a shallow search, so that block ends and long matches taken whole
// are crossed often; with and without the chains, and with every cut or those of the nearest only.
TEST(ApackRoundTrip, BoundedParseWithSmallBlocks) {
    for (bool chains : {false, true}) {
        SCOPED_TRACE(chains ? "with the chains" : "tree only");
        apack::ParseLimits limits = apack::LimitsForSize(Unbounded);
        limits.blockLength = 61;
        limits.longMatch = 20;
        limits.everyLength = chains;
        limits.finder.maxDepth = 4;
        limits.finder.niceLength = 24;
        limits.finder.chainDepth = chains ? 8 : 0;
        limits.finder.gapDepth = chains ? 2 : 0;
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(seed);
            Bytes data = seed % 4 == 0 ? Pattern(500 + seed * 37, seed % 3 + 1, seed) : MixedBytes(500 + seed * 37, seed);
            Bytes stream = apack::Encode(data, apack::Parse(data, limits));
            ASSERT_EQ(DecodeBoth(stream, Unbounded).bytes, data);
        }
    }
}

// The fastest level's parse with tiny blocks, so that the last offset and the after-match flag are
// carried from block to block often, and matches taken whole from 20 bytes on, past a block's end too.
TEST(ApackRoundTrip, FastParseWithSmallBlocks) {
    apack::ParseLimits limits = apack::LimitsFor(Unbounded, apack::FastestLevel);
    ASSERT_TRUE(limits.fast);
    limits.blockLength = 61;
    limits.longMatch = 20;
    limits.finder.maxDepth = 4;
    limits.finder.niceLength = 20;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Bytes data = seed % 4 == 0 ? Pattern(500 + seed * 37, seed % 3 + 1, seed) : MixedBytes(500 + seed * 37, seed);
        Bytes stream = apack::Encode(data, apack::Parse(data, limits));
        ASSERT_EQ(DecodeBoth(stream, Unbounded).bytes, data);
    }
}

// Every level writes the same format, on inputs the exact search takes, mid-sized and large ones.
class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, RoundTrips) {
    const int level = GetParam();
    std::vector<Bytes> inputs = {Text(), MixedBytes(3000, 7), RandomBytes(5000, 3, 4), Pattern(70000, 4, 5),
                                 MixedBytes(150000, 8), AllByteValues()};
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(testing::Message() << input.size() << " bytes");
        Bytes stream = apack::Compress(input, level);
        apack::DecodeResult result = DecodeBoth(stream, Unbounded);
        ASSERT_EQ(result.status, apack::DecodeStatus::Ok);
        ASSERT_EQ(result.bytes, input);
        ASSERT_LE(stream.size(), apack::StreamSizeBound(input.size()));
    }
}

// A level each, so that no one test carries the cost of all.
INSTANTIATE_TEST_SUITE_P(ApackRoundTrip, EveryLevel, testing::Range(apack::FastestLevel, apack::BestLevel + 1),
                         [](const testing::TestParamInfo<int>& test) { return "level_" + std::to_string(test.param); });

}  // namespace
