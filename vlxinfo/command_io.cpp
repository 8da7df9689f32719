// The usage text, the error and usage lines, and the text forms of the commands.
#include "command_io.h"

#include <filesystem>

#include "json_text.h"
#include "utf8_path.h"

namespace vlxinfo {
using namespace support;
// Holds the usage text and the helpers the commands share: refusing output names, making a
// directory, sending JSON in pieces, and padding or counting text. NamesAreFree and MakeDirectory
// report a refusal through Io themselves and return a plain bool, so a caller has nothing more to
// print. Nothing here keeps state between calls.
const char* const UsageText =
    "usage: vlxinfo list IMAGE [--offset N] [--json]\n"
    "       vlxinfo map IMAGE [--offset N] [--svg FILE] [--json]\n"
    "       vlxinfo extract IMAGE DIR [NAME...] [--offset N] [--force]\n"
    "       vlxinfo check IMAGE [LISTFILE] [--offset N] [-C DIR] [--json]\n"
    "       vlxinfo deps LISTFILE TARGET [-C DIR] [-o FILE] [--for make|ninja]\n"
    "       vlxinfo deps --levels DIR TARGET [-o FILE] [--for make|ninja]\n"
    "       vlxinfo levels JOINED [DIR] [--offset N] [--show N] [--json] [--force]\n"
    "       vlxinfo levels JOINED --pack FILE [--offset N]\n"
    "       vlxinfo cat IMAGE NAME [--offset N]\n"
    "       vlxinfo diff A B [--offset N] [--json]\n"
    "       vlxinfo find FILE [--json]\n"
    "       vlxinfo --help | --version\n";

int Io::Usage(std::string_view reason) {
    WriteText(err_, "vlxinfo: " + std::string(reason) + "\n" + UsageText);
    return StatusFailed;
}

bool NamesAreFree(const std::vector<std::string>& targets, const std::optional<support::FileIdentity>& input, bool replace,
                  Io& io) {
    bool free = true;
    for (const std::string& target : targets) {
        std::error_code code;
        // The link itself is looked at, not what it leads to, so a dangling link counts as an
        // existing name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(Utf8Path(target), code))) continue;
        // Tested before replace is looked at, so --force cannot get past it; the loop goes on, so
        // one run names every refused target.
        if (support::IsTheInput(target, input)) {
            io.Error(target, "is the input itself; nothing written");
            free = false;
        } else if (std::filesystem::is_directory(std::filesystem::symlink_status(Utf8Path(target), code))) {
            // Not even --force removes a directory.
            io.Error(target, "is a directory, where a file would go; nothing written");
            free = false;
        } else if (!replace) {
            io.Error(target, "exists (--force replaces it)");
            free = false;
        }
    }
    return free;
}

bool MakeDirectory(const std::string& directory, Io& io) {
    std::error_code code;
    std::filesystem::create_directories(Utf8Path(directory), code);
    // create_directories also gives false for a directory that was there already, so the outcome
    // is judged by what stands there now.
    if (std::filesystem::is_directory(Utf8Path(directory), code)) return true;
    io.Error(directory, "cannot be made a directory");
    return false;
}

void SendJsonPiece(JsonWriter& json, Io& io) {
    // 64 KiB. A shorter rest stays in the writer, so the caller has to send it after its last
    // item.
    constexpr std::size_t PieceBytes = std::size_t{1} << 16;
    if (json.Text().size() >= PieceBytes) io.Text(json.TakeText());
}

std::string Right(std::string text, std::size_t width) {
    // Width counts bytes: "42" at width 5 gets three spaces. Longer text comes back whole, and the
    // test keeps the unsigned subtraction from wrapping.
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string Left(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
    // Zero takes the plural: "0 entries".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace vlxinfo
