// The command line of a started program, and the code of a start that failed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The argument in quotes, so that the C runtime of the started program takes it whole, spaces,
// quotes and trailing backslashes included.
std::wstring QuotedArgument(std::wstring_view argument);

// The start status of a CreateProcessW failure: the DOS code of a program start where there is one
// (8 for want of memory or of a resource of the system, 5 for a file that is no program of this
// system, as for one without permission), otherwise the code of any other failure.
int StartCode(unsigned long error);

}  // namespace platform
