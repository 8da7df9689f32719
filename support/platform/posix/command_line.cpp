// The POSIX command tail: the argument vector is all there is.
#include "platform/command_line.h"

namespace platform {

std::string CommandTail(int argc, const char* const* argv) { return JoinArguments(argc, argv); }

}  // namespace platform
