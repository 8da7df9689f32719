// Level files: the numbered file name, and the title line and rows of one level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "level_scanner.h"
#include "text_file.h"

// Room for the digits of any level number and ".lev".
inline constexpr std::size_t LevelFileNameCapacity = 32;

// A level file name held in place, so naming a level allocates nothing.
struct LevelFileName {
    std::array<char, LevelFileNameCapacity> text{};
    std::size_t size = 0;
    std::string_view View() const { return {text.data(), size}; }
};

// The level number in decimal, filled on the left with "0" to eight digits at least, then ".lev".
LevelFileName MakeLevelFileName(std::int64_t number);

// Creates the level's file of that name (made by MakeLevelFileName) in the current directory,
// replacing one of that name, and writes the line "; " + title when there is a title, then every
// row; each line ends with CR LF. Checked.
void WriteLevelFile(TextFile& file, std::string_view name, const FinishedLevel& level);
