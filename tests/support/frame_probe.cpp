// A tiny tool over the library, to test the start and end sequence from outside:
//   frame_probe open <name>    prints a line, then opens the file checked
//   frame_probe lines <n>      prints n numbered lines
//   frame_probe read <name>    prints a line, then echoes the lines of a text file
//   frame_probe memory         asks for more memory than there is
//   frame_probe handle <name>  creates the file and writes the number of its handle into it
#include <string>
#include <vector>

#include "args.h"
#include "binary_file.h"
#include "console.h"
#include "integer_text.h"
#include "text_file.h"
#include "tool_frame.h"

namespace {

int RunProbe() {
    std::string command = ArgText(1);
    if (command == "open") {
        ConsoleLine({"opening ", ArgText(2)});
        BinaryFile file;
        OpenExisting(file, ArgText(2));
        ConsoleLine({"opened"});
    } else if (command == "lines") {
        for (int i = 1; i <= TextToLong(ArgText(2)).value; ++i) ConsoleLine({"line ", DecimalText(i)});
    } else if (command == "read") {
        ConsoleLine({"reading"});
        TextFile file;
        OpenForReading(file, ArgText(2));
        std::string line;
        while (!TextAtEnd(file)) {
            ReadTextLine(file, line);
            ConsoleLine({"[", line, "]"});
        }
        Close(file);
    } else if (command == "handle") {
        BinaryFile file;
        Create(file, ArgText(2));
        std::string number = DecimalText(file.handle);
        WriteBlock(file, number.data(), number.size());
        Close(file);
    } else if (command == "memory") {
        ConsoleLine({"asking"});
        std::vector<char> huge(static_cast<std::size_t>(1) << 46);
        ConsoleLine({"got ", DecimalText(static_cast<std::int64_t>(huge.size()))});
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    StartTool(argc, argv);
    EndTool(RunProbe());
}
