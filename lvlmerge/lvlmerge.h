// The level joiner's run: usage, compressing every level file, joining the compressed files.
#pragma once

#include <string_view>

namespace lvlmerge {

// Gives the exit status.
int RunLvlMerge();
// Prints the command text and has the compressor compress one level file; gives 0 to go on, or the
// status the tool ends with.
int CompressLevel(std::string_view name);

}  // namespace lvlmerge
