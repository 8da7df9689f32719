// The name rules both systems share: ASCII letters compared without case, the wildcard match and
// the name order of the directory search.
#pragma once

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

}  // namespace vlxformat
