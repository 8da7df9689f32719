// What the compressor is asked to do for one level file, the line printed before it runs, and how
// the joiner's error lines begin.
#pragma once

#include <string>
#include <string_view>

#include "level_names.h"

namespace lvlmerge {

// The names lvlmerge searches and runs by (the compressor in the current directory).
using vlxformat::CompressorName;
using vlxformat::LevelPattern;
using vlxformat::PackedPattern;

inline constexpr std::string_view ErrorStart = "Error: ";

struct CompressCommand {
    // The level file, as found.
    std::string levelName;
    // The compressed file: vlxformat::CompressedName of the found name.
    std::string packedName;
    // The console line: both names, one blank between, cut to a short text.
    std::string text;
};

CompressCommand MakeCompressCommand(std::string_view foundName);

}  // namespace lvlmerge
