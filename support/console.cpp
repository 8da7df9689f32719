// The console streams.
#include "console.h"

TextFile& StandardOutput() {
    static TextFile output;
    return output;
}

TextFile& StandardInput() {
    static TextFile input;
    return input;
}

void ConsoleText(std::string_view text) { WriteText(StandardOutput(), text); }
void ConsoleEndLine(Here here) { EndLine(StandardOutput(), here); }

void ConsoleLine(std::initializer_list<std::string_view> pieces, Here here) {
    for (std::string_view piece : pieces) ConsoleText(piece);
    ConsoleEndLine(here);
}
