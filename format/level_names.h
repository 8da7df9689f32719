// The names of the level pipeline: the level files a directory holds, the compressed file each
// becomes, and the compressor that makes it. lvlmerge searches and runs by them; vlxinfo's rule
// for a joined level file names the same files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_rule.h"

namespace vlxformat {

// Room for the digits of any level number and ".lev".
inline constexpr std::size_t LevelFileNameCapacity = 32;

// A level file name held in place, so naming a level allocates nothing.
struct LevelFileName {
    std::array<char, LevelFileNameCapacity> text{};
    std::size_t size = 0;
    std::string_view View() const { return {text.data(), size}; }
};

// The name lvlcarve gives a level's file: its number in decimal, filled on the left with "0" to
// eight digits at least, then ".lev".
LevelFileName MakeLevelFileName(std::int64_t number);

// The compressor: this file of the current directory, found ignoring letter case.
inline constexpr std::string_view CompressorName = "APACK.EXE";
// What the search of a directory takes: the level files, and the compressed files that are joined
// (those of the level files and any other).
inline constexpr std::string_view LevelPattern = "*.LEV";
inline constexpr std::string_view PackedPattern = "*.APK";

// A level file as lvlcarve writes it: a title line "; " and the title, when there is one, then 1 to
// MaxLevelRows rows; every line ends with CR LF and holds at most the text line rule's 255 characters.
inline constexpr int MaxLevelRows = 18;
// The longest level file: the title of a pack line of 255 characters less its ";" after "; ", and
// MaxLevelRows rows of 255, each line with its CR LF (4884 bytes). Whatever unpacks to more is no level.
inline constexpr std::size_t LevelFileLimit =
    (2 + (ShortTextLimit - 1) + 2) + static_cast<std::size_t>(MaxLevelRows) * (ShortTextLimit + 2);
static_assert(LevelFileLimit == 4884);

// The compressed file of a level file: the name with its extension (from the last dot) replaced
// by ".APK".
std::string CompressedName(std::string_view levelName);

// Why a level file cannot be handed to the compressor as it is named.
enum class LevelNameFault {
    None,
    // It starts with "-": a compressor takes such a word for options. ("/", the other option mark of
    // DOS programs, is a separator on both systems: no name a directory lists can start with it.)
    ReadAsOption,
    // It is a Windows device name (DeviceNameLength, name_match.h): there the compressor would open the
    // device. Refused on every system, so a level directory gives the same run everywhere.
    DeviceName,
};
LevelNameFault FaultOfLevelName(std::string_view levelName);

}  // namespace vlxformat
