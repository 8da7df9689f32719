// The decoder on streams that break the format: each is rejected with its reason, never read past its
// end, and decoding stops at the output limit; on every stream it gives what the reference decoder gives.
#include <gtest/gtest.h>

#include "decode_both.h"
#include "decoder.h"
#include "encoder.h"
#include "packer_test_data.h"

namespace {

using apack::DecodeStatus;

TEST(ApackDecoder, RejectsEachKindOfBadStream) {
    struct Case {
        const char* name;
        const char* stream;
        DecodeStatus status;
    } cases[] = {
        {"normal match before the start", "41 A6 02 C0 00", DecodeStatus::OffsetBeforeStart},
        {"normal match with offset 0", "41 A6 00 C0 00", DecodeStatus::OffsetZero},
        {"short match before the start", "41 C0 04 00", DecodeStatus::OffsetBeforeStart},
        {"nibble before the start", "41 F8 00", DecodeStatus::OffsetBeforeStart},
        {"repeat before any offset", "41 80 00", DecodeStatus::RepeatWithoutOffset},
        {"repeat right after a match is a normal match", "61 A6 01 80 09 C0 00", DecodeStatus::OffsetBeforeStart},
        {"gamma of 17 bits", "41 BF FF FF FF C0", DecodeStatus::ValueTooLarge},
        {"byte after the end marker", "41 C0 00 00", DecodeStatus::TrailingBytes},
        {"no end marker", "41 60 42", DecodeStatus::Truncated},
        {"tag byte missing", "41", DecodeStatus::Truncated},
        {"literal byte missing", "41 00", DecodeStatus::Truncated},
        {"offset byte missing", "41 A0", DecodeStatus::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeBoth(FromHex(c.stream), 1 << 16).status, c.status);
    }
}

TEST(ApackDecoder, AcceptsBothEndMarkerBytes) {
    for (const char* stream : {"41 C0 00", "41 C0 01"}) {
        SCOPED_TRACE(stream);
        apack::DecodeResult result = DecodeBoth(FromHex(stream), 1 << 16);
        EXPECT_EQ(result.status, DecodeStatus::Ok);
        EXPECT_EQ(result.bytes, FromText("A"));
    }
}

TEST(ApackDecoder, RejectsEveryCutOfAStream) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        Bytes input = MixedBytes(700, seed);
        Bytes stream = apack::Compress(input);
        ASSERT_EQ(DecodeBoth(stream, input.size()).bytes, input);
        for (std::size_t length = 1; length < stream.size(); ++length) {
            SCOPED_TRACE(length);
            Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_EQ(DecodeBoth(cut, 1 << 16).status, DecodeStatus::Truncated);
        }
    }
}

TEST(ApackDecoder, StopsAtTheOutputLimit) {
    Bytes run(5000, 'a');
    Bytes stream = apack::Compress(run);
    EXPECT_EQ(DecodeBoth(stream, run.size()).status, DecodeStatus::Ok);
    EXPECT_EQ(DecodeBoth(stream, run.size() - 1).status, DecodeStatus::OutputTooLarge);
    EXPECT_EQ(DecodeBoth(FromHex("41 60 42 00"), 1).status, DecodeStatus::OutputTooLarge);
    EXPECT_EQ(DecodeBoth(FromHex("41 C0 00"), 0).status, DecodeStatus::OutputTooLarge);
}

// Whatever the bytes, decoding ends with a status within the limit; what it accepts compresses back.
TEST(ApackDecoder, EndsOnArbitraryBytes) {
    Bytes valid = apack::Compress(MixedBytes(300, 9));
    std::mt19937 random(77);
    for (int round = 0; round < 2000; ++round) {
        Bytes stream = round % 2 ? RandomBytes(random() % 48, static_cast<std::uint32_t>(random())) : valid;
        if (round % 2 == 0) {
            for (auto flips = 1 + random() % 3; flips > 0; --flips) {
                stream[random() % stream.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
        }
        apack::DecodeResult result = DecodeBoth(stream, 4096);
        ASSERT_LE(result.bytes.size(), 4096u);
        if (result.status == DecodeStatus::Ok) {
            ASSERT_EQ(DecodeBoth(apack::Compress(result.bytes), result.bytes.size()).bytes, result.bytes);
        }
    }
}

// Long streams, damaged deep inside, where the decoder reads without a check per byte: a flipped bit,
// a cut, a byte dropped or repeated, a run of 0xFF bytes (gamma values too large) and a tight limit each end as the reference decoder ends (DecodeBoth
// compares status, bytes and stream offset), with every status met on the way.
TEST(ApackDecoder, AgreesWithTheReferenceFarFromTheEnd) {
    std::mt19937 random(5);
    std::vector<int> seen(8);
    Bytes run(3000, 'z');
    for (const Bytes& input : {MixedBytes(20000, 4), RandomBytes(5000, 6), run}) {
        Bytes stream = apack::Compress(input);
        for (int round = 0; round < 600; ++round) {
            Bytes damaged = stream;
            std::size_t at = random() % damaged.size();
            std::size_t limit = input.size();
            switch (round % 6) {
            case 0: damaged[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
            case 1: damaged.resize(at); break;
            case 2: damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at)); break;
            case 3: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), damaged[at]); break;
            case 4:
                // With room enough that only the value's own bound stops a long copy.
                std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(at),
                          damaged.begin() + static_cast<std::ptrdiff_t>(std::min(at + 6, damaged.size())), 0xFF);
                limit = std::size_t{1} << 22;
                break;
            default: limit = random() % input.size(); break;
            }
            apack::DecodeResult result = DecodeBoth(damaged, limit);
            ++seen[static_cast<std::size_t>(result.status)];
            if (HasFailure()) return;
        }
    }
    for (std::size_t status = 0; status < seen.size(); ++status) EXPECT_GT(seen[status], 0) << "status " << status;
}

}  // namespace
