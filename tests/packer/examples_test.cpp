// The worked examples of the compressed level format: decoded exactly, matched or beaten by the encoder,
// and reproduced byte for byte from their own token lists.
#include <gtest/gtest.h>

#include <vector>

#include "decode_both.h"
#include "decoder.h"
#include "encoder.h"
#include "packer_test_data.h"

namespace {

using apack::Token;
using apack::TokenKind;

// The three ApackExamples tests take a row from different ends: the stream must decode to the
// input, the encoder's own parse of the input may not be longer than the stream, and the tokens
// must encode to exactly the stream.
struct Example {
    const char* name;
    Bytes input;
    Bytes stream;
    // The first input byte is always a plain literal and has no token, and neither has the end
    // marker, so the token lengths add up to the input size less one: "run" is 1 + 7 = 8 bytes.
    std::vector<Token> tokens;  // the parse the stream spells out
};

std::vector<Example> Examples() {
    using enum TokenKind;
    // Each token is kind, offset, length. In "two literals", 41 is the untagged first byte, the
    // tag byte 60 starts with bit 0 (literal, byte 42) and then 110 (short match), whose byte 00
    // ends the stream. A Nibble with offset 0 writes a zero byte instead of copying, and empty
    // input has an empty stream, without even an end marker.
    return {
        {"one byte", FromHex("41"), FromHex("41 C0 00"), {}},
        {"two literals", FromText("AB"), FromHex("41 60 42 00"), {{Literal, 0, 1}}},
        {"run", FromText("aaaaaaaa"), FromHex("61 A6 01 C0 00"), {{NormalMatch, 1, 7}}},
        {"offset byte before the next tag", FromText("abcabcabcabc\r\n"), FromHex("61 2B 62 63 03 8C 0D 0A 00"),
         {{Literal, 0, 1}, {Literal, 0, 1}, {NormalMatch, 3, 9}, {Literal, 0, 1}, {Literal, 0, 1}}},
        {"repeat after a short match", FromText("ab1ab2ab3ab"), FromHex("61 32 62 31 06 32 04 33 18 00"),
         {{Literal, 0, 1}, {Literal, 0, 1}, {ShortMatch, 3, 2}, {Literal, 0, 1}, {RepeatMatch, 3, 2},
          {Literal, 0, 1}, {RepeatMatch, 3, 2}}},
        {"small level", FromText("#####\r\n#@$.#\r\n#####\r\n"), FromHex("23 A0 01 0D 0A E6 40 34 24 2E 0F 36 0E 00"),
         {{NormalMatch, 1, 4}, {Literal, 0, 1}, {Literal, 0, 1}, {Nibble, 3, 1}, {Literal, 0, 1}, {Literal, 0, 1},
          {Literal, 0, 1}, {ShortMatch, 7, 3}, {NormalMatch, 14, 7}}},
        {"zero bytes", FromHex("00 00 01 00 02 00"), FromHex("00 E0 01 E0 02 E1 80 00"),
         {{Nibble, 0, 1}, {Literal, 0, 1}, {Nibble, 0, 1}, {Literal, 0, 1}, {Nibble, 0, 1}}},
        {"empty", {}, {}, {}},
    };
}

TEST(ApackExamples, DecodeToTheirInput) {
    for (const Example& example : Examples()) {
        SCOPED_TRACE(example.name);
        // The limit is far above the longest input, 21 bytes, so it cannot be what stops a decode.
        apack::DecodeResult result = DecodeBoth(example.stream, 1 << 16);
        EXPECT_EQ(result.status, apack::DecodeStatus::Ok);
        EXPECT_EQ(result.bytes, example.input);
    }
}

TEST(ApackExamples, CompressNoLongerThanTheirStream) {
    for (const Example& example : Examples()) {
        SCOPED_TRACE(example.name);
        Bytes stream = apack::Compress(example.input);
        // The encoder may pick another parse, so only the size is bounded here, and the round trip
        // below shows that the bytes are right.
        EXPECT_LE(stream.size(), example.stream.size());
        EXPECT_EQ(DecodeBoth(stream, 1 << 16).bytes, example.input);
    }
}

TEST(ApackExamples, TheirTokensEncodeToTheSameBytes) {
    for (const Example& example : Examples()) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(apack::Encode(example.input, example.tokens), example.stream);
    }
}

// Each row should break one rule only, or a throw could come from a different check. Both bad
// repeats would copy the right bytes, for instance, and fail only for where they stand.
TEST(ApackEncoder, RefusesTokensTheFormatCannotExpress) {
    using enum TokenKind;
    struct Case {
        const char* name;
        Bytes input;
        std::vector<Token> tokens;
    } cases[] = {
        {"repeat before any offset", FromText("abab"), {{Literal, 0, 1}, {Literal, 0, 1}, {RepeatMatch, 2, 2}}},
        {"repeat right after a match", FromText("ababab"), {{Literal, 0, 1}, {ShortMatch, 2, 2}, {RepeatMatch, 2, 2}}},
        {"offset before the start", FromText("abab"), {{Literal, 0, 1}, {ShortMatch, 3, 2}, {Literal, 0, 1}}},
        {"match that gives other bytes", FromText("abcd"), {{Literal, 0, 1}, {ShortMatch, 2, 2}}},
        {"short match of four", FromText("aaaaa"), {{ShortMatch, 1, 4}}},
        {"normal match too short for its offset", FromText("aaa"), {{NormalMatch, 1, 2}}},
        {"nibble that gives another byte", FromText("ab"), {{Nibble, 1, 1}}},
        {"tokens stop early", FromText("abc"), {{Literal, 0, 1}}},
        {"tokens run past the end", FromText("ab"), {{Literal, 0, 1}, {Literal, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(apack::Encode(c.input, c.tokens), std::invalid_argument);
    }
}

}  // namespace
