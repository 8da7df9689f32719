// SplitPath.
#include "path_split.h"
namespace vlxformat {
namespace {
// A path is cut at its last backslash or colon and the rest at its first dot; only then is each
// part shortened to its limit, so an overlong part never spills into the next.
constexpr std::size_t DirectoryLimit = 67;
constexpr std::size_t BaseNameLimit = 8;
constexpr std::size_t ExtensionLimit = 4;
}  // namespace

PathParts SplitPath(std::string_view path) {
    std::size_t separator = path.find_last_of("\\:");
    std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    std::string_view directory = path.substr(0, nameStart);
    std::string_view rest = path.substr(nameStart);
    // "TILES.OLD.CHR" gives "TILES" and ".OLD".
    std::size_t dot = rest.find('.');
    std::string_view baseName = rest.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot);
    return {std::string(directory.substr(0, DirectoryLimit)), std::string(baseName.substr(0, BaseNameLimit)),
            std::string(extension.substr(0, ExtensionLimit))};
}

}  // namespace vlxformat
