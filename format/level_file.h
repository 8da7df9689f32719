// The text of a level file as lvlcarve writes it: the line "; " + title when the level has a title,
// then every row, each line ending with CR LF.
#pragma once

#include <cstddef>
#include <string>

#include "level_names.h"
#include "level_scanner.h"

namespace vlxformat {

// The longest text of a level file.
inline constexpr std::size_t LevelTextCapacity = LevelFileLimit;

// Puts the level's text in text, replacing what it held; a text of LevelTextCapacity allocates nothing.
void MakeLevelText(const FinishedLevel& level, std::string& text);

}  // namespace vlxformat
