// The split of a Windows command line that the command tail rests on.
#pragma once

#include <string_view>

namespace platform {

// The part of a command line after the program name, its leading blanks included.
std::wstring_view TailAfterProgramName(std::wstring_view line);

}  // namespace platform
