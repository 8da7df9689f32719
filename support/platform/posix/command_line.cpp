// The POSIX command tail and arguments: the argument vector is all there is.
#include "platform/command_line.h"

namespace platform {

std::string CommandTail(int argc, const char* const* argv) { return JoinArguments(argc, argv); }

std::vector<std::string> ArgumentVector(int argc, const char* const* argv) { return {argv, argv + argc}; }

}  // namespace platform
