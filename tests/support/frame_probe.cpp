// A tiny tool over the library, to test the start and end sequence from outside:
//   frame_probe open <name>    prints a line, then opens the file checked
//   frame_probe lines <n> [<name>]  prints n numbered lines, then opens the file to read it
//   frame_probe read <name>    prints a line, then echoes the lines of a text file
//   frame_probe memory <n>     asks for one block of 2 to the power n bytes
//   frame_probe blocks <n>     asks for blocks of n bytes until there is no memory left
//   frame_probe handle <name>  creates the file and writes the number of its handle into it
//   frame_probe handlers       prints how SIGINT, SIGQUIT, SIGTERM and SIGHUP are handled after the start
//   frame_probe bare           ends before the start: what loading the program does, for comparison
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "args.h"
#include "binary_file.h"
#include "console.h"
#include "integer_text.h"
#include "process_state.h"
#include "text_file.h"
#include "tool_frame.h"

using namespace support;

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
        if (ArgCount() >= 3) {
            TextFile file;
            OpenForReading(file, ArgText(3));
            Close(file);
        }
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
    } else if (command == "handlers") {
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
            struct sigaction action {};
            sigaction(signal, nullptr, &action);
            ConsoleLine({action.sa_handler == SIG_IGN ? "ignored" : "caught"});
        }
    } else if (command == "handle") {
        BinaryFile file;
        Create(file, ArgText(2));
        std::string number = DecimalText(file.handle.value);
        WriteBlock(file, number.data(), number.size());
        Close(file);
    } else if (command == "memory") {
        ConsoleLine({"asking"});
        // Through the allocation function itself, with a size only known at run time, so that no
        // compiler can leave the request out.
        void* block = ::operator new(std::size_t{1} << TextToLong(ArgText(2)).value);
        ConsoleLine({"got ", DecimalText(reinterpret_cast<std::intptr_t>(block) != 0)});
    } else if (command == "blocks") {
        ConsoleLine({"asking"});
        auto size = static_cast<std::size_t>(TextToLong(ArgText(2)).value);
        void* chain = nullptr;
        for (;;) {
            void* block = ::operator new(std::max(size, sizeof(void*)));
            *static_cast<void**>(block) = chain;
            chain = block;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "bare") return 0;
    StartTool(argc, argv);
    EndTool(RunProbe());
}
