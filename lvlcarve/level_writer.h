// Level files on disk: each level's text (level_file.h) under its numbered name (level_names.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "level_file.h"
#include "level_names.h"
#include "level_scanner.h"
#include "same_file.h"
#include "text_file.h"

namespace lvlcarve {

using namespace support;
using namespace vlxformat;

// Writes level files, each in one transfer from a text store made once.
class LevelWriter {
public:
    LevelWriter() { text_.reserve(LevelTextCapacity); }

    // Creates the level's file of that name (made by MakeLevelFileName) in the current directory,
    // replacing one of that name, and writes the level's text. Checked. Gives false, touching
    // nothing, when the name reaches the pack (any alias of it).
    bool Write(std::string_view name, const FinishedLevel& level, const std::optional<FileIdentity>& pack);

private:
    TextFile file_;
    std::string text_;
};

}  // namespace lvlcarve
