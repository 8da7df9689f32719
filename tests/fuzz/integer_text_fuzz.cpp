// Fuzz target: the integer syntax. A valid text must give back its value through the decimal or
// "$" form, and an error position must lie inside the text or just after it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "integer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    LongConversion result = TextToLong(text);
    if (result.errorPosition < 0 || static_cast<std::size_t>(result.errorPosition) > size + 1) std::abort();
    if (result.errorPosition != 0 && result.value != 0) std::abort();
    if (result.errorPosition == 0) {
        LongConversion again = TextToLong(DecimalText(result.value));
        if (again.errorPosition != 0 || again.value != result.value) std::abort();
    }
    return 0;
}
