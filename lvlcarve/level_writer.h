// Level files: the numbered file name, and the title line and rows of one level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "level_scanner.h"
#include "line_rule.h"
#include "same_file.h"
#include "text_file.h"

namespace lvlcarve {

using namespace support;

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

// The longest text of a level file.
inline constexpr std::size_t LevelTextCapacity = vlxformat::LevelFileLimit;

// Writes level files, each in one transfer from a text store made once.
class LevelWriter {
public:
    LevelWriter() { text_.reserve(LevelTextCapacity); }

    // Creates the level's file of that name (made by MakeLevelFileName) in the current directory,
    // replacing one of that name, and writes the line "; " + title when there is a title, then
    // every row; each line ends with CR LF. Checked. Gives false, touching nothing, when the name
    // reaches the pack (any alias of it).
    bool Write(std::string_view name, const FinishedLevel& level, const std::optional<FileIdentity>& pack);

private:
    TextFile file_;
    std::string text_;
};

}  // namespace lvlcarve
