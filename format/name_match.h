// The name rules both systems share: ASCII letters compared without case, the wildcard match, the
// name order of the directory search and the device names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vlxformat {

// The byte with an ASCII lower-case letter made upper case; every other byte as it is.
unsigned char FoldUpper(char c);
// The name with its ASCII letters made upper case.
std::string FoldedName(std::string_view name);

// True when the name matches the pattern ignoring ASCII letter case: "*" stands for any run of
// characters (none included), "?" for exactly one character.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The name order of the search: ASCII letters folded to upper case, compared as unsigned bytes; names
// that fold alike are ordered by their exact bytes.
bool ComesBefore(std::string_view a, std::string_view b);

// The length of the device name that the name starts with, when Windows opens the device for it, or
// 0: the part before the first dot, trailing spaces dropped, is CON, PRN, AUX, NUL, CLOCK$, CONIN$,
// CONOUT$, COM0 to COM9 or LPT0 to LPT9, in any letter case ("aux", "COM1.lev", "lpt1 .LEV").
std::size_t DeviceNameLength(std::string_view name);

}  // namespace vlxformat
