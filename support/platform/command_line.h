// The command tail: the text after the program's name that the argument words are split from.
#pragma once

#include <string>

namespace platform {

// The arguments joined with single spaces.
std::string JoinArguments(int argc, const char* const* argv);
// This system's command tail. POSIX has only the argument vector, so its tail is JoinArguments;
// Windows has the command line itself, taken after the program name as UTF-8, and argv is unused.
std::string CommandTail(int argc, const char* const* argv);

}  // namespace platform
