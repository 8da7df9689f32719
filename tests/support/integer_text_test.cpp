// The integer syntax and the number texts.
#include <gtest/gtest.h>

#include "hex_text.h"
#include "integer_text.h"

using namespace support;
using namespace vlxformat;

namespace {

// Checks integer parsing through tables of text and expected result, and the decimal and hex
// writers by direct comparison. TextToLong gives position 0 for a valid text; otherwise the value
// is 0 and the position, counted from 1, tells where parsing stopped, which is one past the end
// when the text breaks off. TextToCount takes the same syntax but gives no value for errors and
// negative numbers.
struct LongCase {
    const char* text;
    std::int32_t value;
    int position;
};

TEST(TextToLong, FollowsTheIntegerSyntaxAndItsErrorPositions) {
    // 2147483648 is refused after its last digit, at 11, but 3000000000 already at its tenth. Hex
    // digits fill 32 bits, so $FFFFFFFF is -1, and leading zeros do not count towards the width.
    const LongCase cases[] = {
        {"0", 0, 0},
        {"  12", 12, 0},
        {"+5", 5, 0},
        {"-0", 0, 0},
        {"2147483647", 2147483647, 0},
        {"-2147483648", INT32_MIN, 0},
        {"2147483648", 0, 11},
        {"-2147483649", 0, 12},
        {"3000000000", 0, 10},
        {"00000000000000000001", 1, 0},
        {"$8000", 32768, 0},
        {"$ff", 255, 0},
        {"$FFFFFFFF", -1, 0},
        {"-$1", -1, 0},
        {"$100000000", 0, 10},
        {"0x8000", 0, 2},
        {"8000h", 0, 5},
        {"12 ", 0, 3},
        {"\t12", 0, 1},
        {"", 0, 1},
        {"   ", 0, 4},
        {"-", 0, 2},
        {"$", 0, 2},
        {"+-5", 0, 2},
        {"$0000000000ff", 255, 0},
        {"$g", 0, 2},
        {"- 5", 0, 2},
    };
    for (const LongCase& row : cases) {
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        LongConversion result = TextToLong(row.text);
        EXPECT_EQ(result.value, row.value);
        EXPECT_EQ(result.errorPosition, row.position);
    }
}

TEST(TextToCount, TakesValidIntegersThatAreNotNegative) {
    struct Case {
        std::string word;
        std::optional<std::int32_t> count;
    };
    // The sign is judged after parsing: $80000000 has become INT32_MIN and is refused, while -0 is
    // plain 0.
    const Case cases[] = {
        {"0", 0},           {"32768", 32768},     {"$8000", 32768},          {"+12", 12},
        {"-0", 0},          {"2147483647", INT32_MAX}, {"$7FFFFFFF", INT32_MAX}, {"0x8000", std::nullopt},
        {"8000h", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt},     {"-$1", std::nullopt},
        {"$FFFFFFFF", std::nullopt}, {"$80000000", std::nullopt}, {"2147483648", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(TextToCount(row.word), row.count);
    }
}

TEST(DecimalText, HasNoPaddingAndASignOnlyWhenNegative) {
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(65536), "65536");
    // INT32_MIN has no positive counterpart in 32 bits, so negating it before writing the digits
    // would overflow.
    EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
}

TEST(HexText, GivesUpperCaseDigitsOfTheBitPattern) {
    EXPECT_EQ(HexDigit(10), 'A');
    // The low four bits decide: 0x1F leaves 15, which is F.
    EXPECT_EQ(HexDigit(0x1F), 'F');
    EXPECT_EQ(HexByte(165), "A5");
    EXPECT_EQ(HexWord(4660), "1234");
    EXPECT_EQ(HexLong(0), "00000000");
    EXPECT_EQ(HexLong(-1), "FFFFFFFF");
    EXPECT_EQ(HexLong(0x4000), "00004000");
}

}  // namespace
