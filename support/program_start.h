// Starting a program of the current directory and waiting for its end, as the tools do it.
#pragma once

#include <string_view>

#include "platform/process.h"

namespace support {

using ProgramEnd = platform::ProgramEnd;

// Runs the program (a bare file name, found case-blind in the current directory only) with exactly
// two arguments, each passed whole, and waits for its end. While it runs, a keyboard interrupt is the
// program's to handle: the tool keeps it and, once the program has ended, ends as interrupted.
ProgramEnd RunProgramAndWait(std::string_view program, std::string_view first, std::string_view second);

}  // namespace support
