// The console streams.
#include "console.h"

#include "integer_text.h"

TextFile& StandardOutput() {
    static TextFile output;
    return output;
}

TextFile& StandardInput() {
    static TextFile input;
    return input;
}

void ConsoleText(std::string_view text) { WriteText(StandardOutput(), text); }
void ConsoleChar(char c) { WriteChar(StandardOutput(), c); }
void ConsoleLong(std::int64_t value) { WriteText(StandardOutput(), DecimalText(value)); }
void ConsoleEndLine(Here here) { EndLine(StandardOutput(), here); }

void ConsoleLine(std::initializer_list<std::string_view> pieces, Here here) {
    for (std::string_view piece : pieces) ConsoleText(piece);
    ConsoleEndLine(here);
}
