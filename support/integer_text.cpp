// TextToLong and the decimal form.
#include "integer_text.h"
namespace support {
namespace {

constexpr std::uint32_t DigitLimit = 268435456;  // 2^28: one more digit could overflow 32 bits

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Adding 1 keeps a failure at the very first character apart from 0, which means success.
LongConversion FailAt(std::size_t index) { return {0, static_cast<int>(index + 1)}; }

}  // namespace

LongConversion TextToLong(std::string_view text) {
    std::size_t at = 0;
    const std::size_t end = text.size();
    while (at < end && text[at] == ' ') ++at;
    if (at == end) return FailAt(end);
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        if (++at == end) return FailAt(end);
    }
    if (text[at] == '$') {
        if (++at == end) return FailAt(end);
        std::uint32_t value = 0;
        for (; at < end; ++at) {
            int digit = HexValue(text[at]);
            // The limit is tested before multiplying: $FFFFFFFF passes, as the value before its
            // last digit is 0FFFFFFF, while a ninth digit fails unless the number began with
            // zeros.
            if (digit < 0 || value >= DigitLimit) return FailAt(at);
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // The negation wraps in 32 bits and the pattern is then read as signed, so -$FFFFFFFF
        // gives 1.
        if (negative) value = 0u - value;
        return {static_cast<std::int32_t>(value), 0};
    }
    std::int64_t value = 0;
    for (; at < end && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value >= DigitLimit) return FailAt(at);
        value = value * 10 + (text[at] - '0');
    }
    if (negative) value = -value;
    // Tested with the sign applied, so -2147483648 is accepted while 2147483648 fails at position
    // 11, one past its end.
    if (value < INT32_MIN || value > INT32_MAX) return FailAt(at);
    // Text without any digit ends here too: "-x" fails at position 2.
    if (at < end) return FailAt(at);
    return {static_cast<std::int32_t>(value), 0};
}

std::optional<std::int32_t> TextToCount(std::string_view text) {
    LongConversion conversion = TextToLong(text);
    if (conversion.errorPosition != 0 || conversion.value < 0) return std::nullopt;
    return conversion.value;
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

}  // namespace support
