// Fuzz target: the integer syntax. A text is accepted exactly when it is spaces, an optional sign,
// then decimal digits whose signed value fits 32 bits or "$" and hexadecimal digits whose value
// fits 32 bits unsigned (kept modulo 2^32), and nothing else; the value is the one
// std::from_chars reads from those digits. A valid text gives back its value through the decimal
// form, and an error position lies inside the text or just after it.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "integer_text.h"

using namespace support;

namespace {

bool AllOf(std::string_view digits, bool hex) {
    for (char c : digits) {
        bool decimal = c >= '0' && c <= '9';
        bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimal && !(hex && letter)) return false;
    }
    return !digits.empty();
}

// The value the syntax gives the text, or none when it is not a valid integer.
std::optional<std::int32_t> Expected(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    bool hex = text.starts_with('$');
    if (hex) text.remove_prefix(1);
    if (!AllOf(text, hex)) return std::nullopt;
    // Leading zeros do not count against the range, so they are read through first.
    std::size_t first = text.find_first_not_of('0');
    std::string_view digits = first == std::string_view::npos ? std::string_view("0") : text.substr(first);
    if (digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size()) std::abort();
    if (hex) {
        if (value > UINT32_MAX) return std::nullopt;
        std::uint32_t bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(signedValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    LongConversion result = TextToLong(text);
    if (result.errorPosition < 0 || static_cast<std::size_t>(result.errorPosition) > size + 1) std::abort();
    if (result.errorPosition != 0 && result.value != 0) std::abort();
    std::optional<std::int32_t> expected = Expected(text);
    if (expected.has_value() != (result.errorPosition == 0)) std::abort();
    if (expected && *expected != result.value) std::abort();
    if (result.errorPosition == 0) {
        LongConversion again = TextToLong(DecimalText(result.value));
        if (again.errorPosition != 0 || again.value != result.value) std::abort();
    }
    return 0;
}
