// The console streams.
#include "console.h"
namespace support {
// The console streams live as long as the process: they are never closed, not even by a destructor
// after the tool's end.
TextFile& StandardOutput() {
    static TextFile& output = *new TextFile;
    return output;
}

TextFile& StandardInput() {
    static TextFile& input = *new TextFile;
    return input;
}

void ConsoleText(std::string_view text) { WriteText(StandardOutput(), text); }
void ConsoleEndLine(Here here) { EndLine(StandardOutput(), here); }

void ConsoleLine(std::initializer_list<std::string_view> pieces, Here here) {
    for (std::string_view piece : pieces) ConsoleText(piece);
    ConsoleEndLine(here);
}

}  // namespace support
