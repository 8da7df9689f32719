// The directory search as the tools use it: the current directory's files that match a pattern, in
// name order, walked with First and Next (see platform/dir_search.h).
#pragma once

#include "platform/dir_search.h"

namespace support {

using FileSearch = platform::DirectorySearch;
// The search status once every match has been returned.
inline constexpr int SearchNoMoreFiles = platform::SearchNoMoreFiles;
using platform::IsHiddenFromSearch;

}  // namespace support
