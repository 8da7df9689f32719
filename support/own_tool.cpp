// StartOwnTool and WriteText.
#include "own_tool.h"

#include "platform/command_line.h"
namespace support {
std::vector<std::string> OwnToolStart::Words() const {
    return {arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()};
}

std::vector<const char*> OwnToolStart::Pointers() const {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return pointers;
}

OwnToolStart StartOwnTool(int argc, const char* const* argv) {
    OwnToolStart start;
    // A handle that cannot be filled stays closed; it is still noted as missing, so the tool refuses
    // text meant for it as for any closed one.
    (void)platform::FillStandardHandles(start.missing);
    platform::MakeStandardStreamsBinary();
    platform::FailWritesToClosedPipes();
    start.arguments = platform::ArgumentVector(argc, argv);
    return start;
}

bool WriteText(std::FILE* stream, std::string_view text) {
    bool written = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        written = std::fwrite(line.data(), 1, line.size(), stream) == line.size() && written;
        if (end == std::string_view::npos) break;
        std::string_view lineEnd = platform::TextLineEnd;
        written = std::fwrite(lineEnd.data(), 1, lineEnd.size(), stream) == lineEnd.size() && written;
        text.remove_prefix(end + 1);
    }
    return written;
}

}  // namespace support
