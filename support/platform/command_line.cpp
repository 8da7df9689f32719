// JoinArguments.
#include "platform/command_line.h"

namespace platform {

// Starts at argv[1], so an argc of 0 or 1 gives an empty string.
std::string JoinArguments(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

}  // namespace platform
