// What the compressor is asked to do for one level file, and the line printed before it runs.
#pragma once

#include <string>
#include <string_view>

namespace lvlmerge {

// The compressor: this file of the current directory, found ignoring letter case.
inline constexpr std::string_view CompressorName = "APACK.EXE";
// What the search of the current directory takes: the level files, and the compressed files that
// are joined (those of the level files and any other).
inline constexpr std::string_view LevelPattern = "*.LEV";
inline constexpr std::string_view PackedPattern = "*.APK";

struct CompressCommand {
    // The level file, as found.
    std::string levelName;
    // The compressed file: the found name with its extension (from the last dot) replaced by ".APK".
    std::string packedName;
    // The console line: both names, one blank between, cut to a short text.
    std::string text;
};

CompressCommand MakeCompressCommand(std::string_view foundName);

}  // namespace lvlmerge
