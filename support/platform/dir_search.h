// The directory search of the level joiner: the current directory's files that match a pattern, in
// name order, so the joined file does not depend on the order in which the system lists a directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "name_match.h"

namespace platform {

// The search status once every match has been returned ("no more files").
inline constexpr int SearchNoMoreFiles = 18;

// The search's rule for hidden files, for a file of the directory (a path ending in "/", or empty for
// the current one): a name that begins with "." on POSIX; a file with the hidden or system
// attribute on Windows. Gives 0 with hidden set (a name that leads nowhere is not hidden), or the
// code of a failure to look at it. vlxinfo's rule for a joined file leaves out what the search does.
int IsHiddenFromSearch(const std::string& directory, std::string_view name, bool& hidden);

// One search record serves a whole search: First lists the matches, Next walks them. Each gives the
// search status: 0 when a name was found, SearchNoMoreFiles at the end, or the code of a failure.
class DirectorySearch {
public:
    // Takes the current directory's regular files (symbolic links followed) that match the pattern,
    // leaving out hidden ones (names that begin with "." on POSIX, the hidden and system files on
    // Windows), and gives the first of them.
    int First(std::string_view pattern);
    int Next();
    // The found name as it is on disk, in its own case; empty once the search has ended.
    const std::string& Name() const { return at_ < names_.size() ? names_[at_] : noName_; }

private:
    std::vector<std::string> names_;
    std::size_t at_ = 0;
    std::string noName_;
};

}  // namespace platform
