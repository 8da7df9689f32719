// Fuzz target: the text line rule. Lines hold no line ends, keep at most 255 characters, and the
// reader always reaches the end of the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "line_rule.h"

using namespace vlxformat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SpanSource source(bytes);
    std::string line;
    std::size_t lines = 0;
    while (!AtTextEnd(source)) {
        ReadLineFrom(source, line);
        if (line.size() > ShortTextLimit || line.find_first_of("\r\n\x1A") != std::string::npos) std::abort();
        // Every line read consumes at least one character, so there are never more lines than bytes.
        if (++lines > size) std::abort();
    }
    return 0;
}
