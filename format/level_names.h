// The names of the level pipeline: the level files a directory holds, the compressed file each
// becomes, and the compressor that makes it. lvlmerge searches and runs by them; vlxinfo's rule
// for a joined level file names the same files.
#pragma once

#include <string>
#include <string_view>

namespace vlxformat {

// The compressor: this file of the current directory, found ignoring letter case.
inline constexpr std::string_view CompressorName = "APACK.EXE";
// What the search of a directory takes: the level files, and the compressed files that are joined
// (those of the level files and any other).
inline constexpr std::string_view LevelPattern = "*.LEV";
inline constexpr std::string_view PackedPattern = "*.APK";

// The compressed file of a level file: the name with its extension (from the last dot) replaced
// by ".APK".
std::string CompressedName(std::string_view levelName);

}  // namespace vlxformat
