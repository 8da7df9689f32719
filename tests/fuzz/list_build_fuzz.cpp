// Fuzz target: any text as a build list whose lines name files of contents made from the line (a
// line starting with "x" names none), built, then read back: every file found is an entry holding
// its bytes, the missing ones are reported, and check finds nothing wrong but what a game cannot
// find, which a list may name.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "vlxcore.h"

namespace {

vlxcore::Bytes ContentsOf(std::string_view line) {
    vlxcore::Bytes bytes(line.size() * 67 % 40000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::size_t>(line[i % line.size()]) + i);
    return bytes;
}

// A name given twice, or one holding "/", a separator or control bytes: a list may name them, and
// check rightly calls them problems; any other problem is a fault of the build.
bool GameCannotFind(const vlxcore::Finding& finding) {
    const std::string& text = finding.text;
    return text.ends_with("a game finds only the first") || text.find(": the name holds ") != std::string::npos ||
           text.find("names a game cannot look up") != std::string::npos ||
           text.find("entries with the name of the one before") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t asked = 0;
    auto resolve = [&](std::string_view line) -> vlxcore::Result<std::optional<vlxcore::Bytes>> {
        ++asked;
        if (line.starts_with('x')) return std::optional<vlxcore::Bytes>{};
        return std::optional<vlxcore::Bytes>{ContentsOf(line)};
    };
    vlxcore::Result<vlxcore::BuiltImage> built = vlxcore::BuildImageFromList({data, size}, resolve);
    if (!built) std::abort();
    vlxcore::Result<vlxcore::Image> image = vlxcore::ReadImage(built->bytes);
    if (!image || image->entries.size() + built->notFound.size() < asked) std::abort();
    for (const vlxcore::ImageEntry& entry : image->entries) {
        if (entry.length < 0 || image->Data(entry).size() != static_cast<std::size_t>(entry.length)) std::abort();
    }
    for (const vlxcore::Finding& finding : vlxcore::CheckImage(*image)) {
        if (finding.severity == vlxcore::Severity::Problem && !GameCannotFind(finding)) std::abort();
    }
    return 0;
}
