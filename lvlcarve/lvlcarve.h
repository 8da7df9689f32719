// The level pack splitter's run: usage, then one pass over the pack.
#pragma once

#include <string_view>

// Splits the level pack named by the first argument word; gives the exit status.
int RunLvlCarve();
// Reads the pack line by line and writes every level of at most MaxLevelRows rows to its own file;
// gives the exit status (5 when a level file would be the pack itself).
int SplitLevelPack(std::string_view source);
