// POSIX directory listings and path rules, for the case-blind resolution and the directory search.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dir_search.h"
#include "platform/error_codes.h"
#include "name_match.h"
#include "platform/posix/errno_codes.h"
#include "platform/system_layer.h"

namespace platform {
namespace {

// Looks up and lists directories for name resolution and the search, with an empty directory
// string standing for the current directory. Both listings clear the caller's vector first and
// give names in the order readdir returns them, so sorting is left to the caller.
const char* DirectoryPath(const std::string& directory) { return directory.empty() ? "." : directory.c_str(); }

// Whether a listed name is a regular file, links followed: 0 with regular set, or the failure's code.
// Only ENOENT (a dangling link, or a name removed since the listing) says there is no file; any other
// failure, a device error included, leaves it unknown whether a file of the search is there.
int IsRegularFile(DIR* dir, const char* name, bool& regular) {
    struct stat info;
    regular = false;
    if (fstatat(dirfd(dir), name, &info, 0) != 0) return errno == ENOENT ? 0 : CodeFromErrno(errno);
    regular = S_ISREG(info.st_mode);
    return 0;
}

bool IsHiddenName(std::string_view name) { return name.starts_with('.'); }

// A name missing on the way or at the end: the open that follows a lookup reports it.
bool LeadsNowhere(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

const PathRules& SystemPathRules() {
    static const PathRules rules{.drivesAreReal = false, .namesFoldCase = false};
    return rules;
}

int PathExists(const std::string& path, bool& exists) {
    struct stat info;
    exists = lstat(path.c_str(), &info) == 0;
    return exists || LeadsNowhere(errno) ? 0 : CodeFromErrno(errno);
}

int StampOfDirectory(const std::string& directory, DirectoryStamp& stamp) {
    struct stat info;
    if (stat(DirectoryPath(directory), &info) != 0) return LeadsNowhere(errno) ? CodePathNotFound : CodeFromErrno(errno);
    if (!S_ISDIR(info.st_mode)) return CodePathNotFound;
    stamp.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}};
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return 0;
}

int ListDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(DirectoryPath(directory));
    if (dir == nullptr) return CodeFromErrno(errno);
    // readdir tells the end from a failed read (EIO, EXDEV) only by errno.
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    int listing = errno;
    closedir(dir);
    return listing != 0 ? CodeFromErrno(listing) : 0;
}

int IsHiddenFromSearch(const std::string&, std::string_view name, bool& hidden) {
    hidden = IsHiddenName(name);
    return 0;
}

int ListMatchingFiles(std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(".");
    if (dir == nullptr) return CodeFromErrno(errno);
    errno = 0;
    int failed = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!IsHiddenName(name) && vlxformat::MatchesPattern(pattern, name)) {
            bool regular = false;
            failed = IsRegularFile(dir, entry->d_name, regular);
            if (failed != 0) break;
            if (regular) names.emplace_back(name);
        }
        errno = 0;
    }
    if (failed == 0 && errno != 0) failed = CodeFromErrno(errno);
    closedir(dir);
    return failed;
}

}  // namespace platform
