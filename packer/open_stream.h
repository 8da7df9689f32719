// C streams on paths of any characters: the system's own call for a path that is not plain bytes.
#pragma once

#include <cstdio>
#include <filesystem>

namespace apack {

// std::fopen on the path; "wbx" creates the file and fails with EEXIST when it exists already.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

}  // namespace apack
