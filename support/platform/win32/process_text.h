// The command line of a started program.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The argument in quotes, so that the C runtime of the started program takes it whole, spaces,
// quotes and trailing backslashes included.
std::wstring QuotedArgument(std::wstring_view argument);

}  // namespace platform
