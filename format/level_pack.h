// A level file written back as the lines of a level pack: the lines lvlcarve carves into exactly
// its bytes, so levels taken out of a joined file can be edited as one pack and carved again.
#pragma once

#include <string>
#include <string_view>

namespace vlxformat {

// Appends the level's lines to pack (after an empty line, which ends the level before it, when pack
// holds one already) and gives true; or leaves pack as it was and gives false, with why in reason,
// when no pack carves into these bytes (a level file lvlcarve never writes).
bool AppendPackLevel(std::string_view levelFile, std::string& pack, std::string& reason);

}  // namespace vlxformat
