// The usage text, the error and usage lines, and the text forms of the commands.
#include "command_io.h"

namespace vlxinfo {

const char* const UsageText =
    "usage: vlxinfo list IMAGE [--offset N] [--json]\n"
    "       vlxinfo map IMAGE [--offset N] [--svg FILE]\n"
    "       vlxinfo extract IMAGE DIR [--offset N] [--force]\n"
    "       vlxinfo check IMAGE [LISTFILE] [--offset N]\n"
    "       vlxinfo deps LISTFILE TARGET\n"
    "       vlxinfo levels JOINED [DIR] [--show N] [--json] [--force]\n"
    "       vlxinfo --help | --version\n";

int Io::Usage(std::string_view reason) {
    std::fprintf(err_, "vlxinfo: %.*s\n%s", static_cast<int>(reason.size()), reason.data(), UsageText);
    return StatusFailed;
}

std::string Right(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string Left(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The image of a command: the file, the window from --offset, header and layout.

}  // namespace vlxinfo
