// The command tail: the text after the program's name that the argument words are split from.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments joined with single spaces.
std::string JoinArguments(int argc, const char* const* argv);
// This system's command tail. POSIX has only the argument vector, so its tail is JoinArguments;
// Windows has the command line itself, taken after the program name as UTF-8, and argv is unused.
std::string CommandTail(int argc, const char* const* argv);
// The program's arguments (its name first) as the C runtime splits them, quotes and all, as UTF-8:
// argv itself on POSIX, the wide command line on Windows (argv there holds only what the ANSI code
// page can).
std::vector<std::string> ArgumentVector(int argc, const char* const* argv);

}  // namespace platform
