// The name-ordered directory search over the current directory.
#include "platform/dir_search.h"

#include <algorithm>

#include "platform/system_layer.h"

namespace platform {

int DirectorySearch::First(std::string_view pattern) {
    names_.clear();
    at_ = 0;
    // A listing that fails partway may leave names behind; clearing them keeps Name() empty after
    // a failure.
    if (int code = ListMatchingFiles(pattern, names_)) {
        names_.clear();
        return code;
    }
    std::ranges::sort(names_, vlxformat::ComesBefore);
    return names_.empty() ? SearchNoMoreFiles : 0;
}

int DirectorySearch::Next() {
    // Moving to the size, not past it, empties Name() and makes repeated calls give the end again.
    if (at_ + 1 >= names_.size()) {
        at_ = names_.size();
        return SearchNoMoreFiles;
    }
    ++at_;
    return 0;
}

}  // namespace platform
