// Case-blind path resolution: names on this platform match as on the original one, ignoring letter case.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// True when the two names are equal ignoring ASCII letter case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Picks the directory entry that a missing name component stands for: an exact match wins,
// otherwise the first case-blind match in byte order; none when nothing matches.
std::optional<std::string> ChooseCaseBlindMatch(std::string_view wanted, std::span<const std::string> entries);

// Turns a path of the tools' kind into the path to open: both slashes separate directories and every
// component that does not exist as written takes the name of its case-blind match, if there is one.
// Gives 0 and the resolved path, or the code 3 for a path that starts with a drive letter.
int ResolvePath(std::string_view path, std::string& resolved);

}  // namespace platform
