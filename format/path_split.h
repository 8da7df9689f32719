// Splitting a path into directory, base name and extension, as the stored names are made from it.
#pragma once

#include <string>
#include <string_view>

namespace vlxformat {

struct PathParts {
    std::string directory;  // up to and including the last "\" or ":", at most 67 characters
    std::string baseName;   // up to the first dot after the directory, at most 8 characters
    std::string extension;  // from that dot on, at most 4 characters
};

// Only backslash and colon separate here; a forward slash is an ordinary character.
PathParts SplitPath(std::string_view path);

}  // namespace vlxformat
