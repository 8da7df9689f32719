// The name-ordered directory search over the current directory.
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/error_codes.h"

namespace platform {
namespace {

unsigned char FoldUpper(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

bool IsRegularFile(DIR* dir, const char* name) {
    struct stat info;
    return fstatat(dirfd(dir), name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Greedy with one step back: on a mismatch the last "*" takes one more character.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool ComesBefore(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (FoldUpper(a[i]) != FoldUpper(b[i])) return FoldUpper(a[i]) < FoldUpper(b[i]);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // std::string_view compares its characters as unsigned bytes.
    return a < b;
}

int DirectorySearch::First(std::string_view pattern) {
    names_.clear();
    at_ = 0;
    DIR* dir = opendir(".");
    if (dir == nullptr) return CodeFromErrno(errno);
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with('.') && MatchesPattern(pattern, name) && IsRegularFile(dir, entry->d_name)) {
            names_.emplace_back(name);
        }
        errno = 0;
    }
    int listing = errno;
    closedir(dir);
    if (listing != 0) {
        names_.clear();
        return CodeFromErrno(listing);
    }
    std::ranges::sort(names_, ComesBefore);
    return names_.empty() ? SearchNoMoreFiles : 0;
}

int DirectorySearch::Next() {
    if (at_ + 1 >= names_.size()) {
        at_ = names_.size();
        return SearchNoMoreFiles;
    }
    ++at_;
    return 0;
}

}  // namespace platform
