// C streams on paths of any characters, for the compressor, which works through stdio.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// std::fopen on the path (its own characters, not the ANSI code page on Windows); "wbx" creates
// the file and fails with EEXIST when it exists already.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

}  // namespace platform
