// The text of a level file as lvlcarve writes it: the line "; " + title when the level has a title,
// then every row, each line ending with CR LF.
#pragma once

#include <cstddef>
#include <string>

#include "level_scanner.h"
#include "line_rule.h"

namespace vlxformat {

// The longest text of a level file: a title line and MaxLevelRows rows of a short text each.
inline constexpr std::size_t LevelTextCapacity = (MaxLevelRows + 1) * (ShortTextLimit + 4);

// Puts the level's text in text, replacing what it held; a text of LevelTextCapacity allocates nothing.
void MakeLevelText(const FinishedLevel& level, std::string& text);

}  // namespace vlxformat
