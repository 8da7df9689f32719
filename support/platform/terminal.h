// Whether a standard handle is an interactive terminal, for the compressor's refusal to read or write
// compressed data there.
#pragma once

namespace platform {

enum class StandardHandle { Input, Output, Error };

// True for a terminal or console; false for files, pipes and other devices (such as /dev/null or NUL).
bool IsTerminal(StandardHandle handle);

}  // namespace platform
