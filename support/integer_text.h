// The integer syntax of numeric arguments, and the decimal form of numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support {

struct LongConversion {
    std::int32_t value = 0;
    // 0 for a valid integer, otherwise the 1-based place at which the conversion failed.
    int errorPosition = 0;
};

// Decimal with an optional sign, or "$" and hexadecimal digits; leading spaces only, nothing after.
LongConversion TextToLong(std::string_view text);

// A count or an offset from a word: a valid integer that is not negative; none otherwise.
std::optional<std::int32_t> TextToCount(std::string_view text);

// Decimal digits without padding, "-" in front of a negative value.
std::string DecimalText(std::int64_t value);

}  // namespace support
