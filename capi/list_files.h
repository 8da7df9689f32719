// The library's file layer: a build list read from a file, and the files it names, as vlxbuild
// reads them (names matched ignoring letter case through support's path resolution).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vlxcore.h"

namespace vlxcapi {

// The image vlxbuild writes when run in directory (empty: the current one) with the build list at
// listPath (taken from directory unless absolute). A line naming no readable file is one of the
// image's notFound lines, as vlxbuild skips it; a file that cannot be read otherwise is a File error.
vlxcore::Result<vlxcore::BuiltImage> BuildImageFromListFile(const std::string& listPath, const std::string& directory);

// Files made in memory that take the place of the files some list lines name (the Python
// package's build_list(files=...)): the bytes for such a line, std::nullopt to read it from disk.
using MadeFiles = std::function<std::optional<vlxcore::ByteView>(std::string_view line)>;
vlxcore::Result<vlxcore::BuiltImage> BuildImageFromListFile(const std::string& listPath, const std::string& directory,
                                                            const MadeFiles& made);

}  // namespace vlxcapi
