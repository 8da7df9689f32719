// POSIX directory listings and path rules, for the case-blind resolution and the directory search.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "name_match.h"
#include "platform/posix/errno_codes.h"
#include "platform/system_layer.h"

namespace platform {
namespace {

const char* DirectoryPath(const std::string& directory) { return directory.empty() ? "." : directory.c_str(); }

bool IsRegularFile(DIR* dir, const char* name) {
    struct stat info;
    return fstatat(dirfd(dir), name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

const PathRules& SystemPathRules() {
    static const PathRules rules{.drivesAreReal = false, .namesFoldCase = false};
    return rules;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool StampOfDirectory(const std::string& directory, DirectoryStamp& stamp) {
    struct stat info;
    if (stat(DirectoryPath(directory), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    stamp.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}};
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    return true;
}

bool ListDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(DirectoryPath(directory));
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return true;
}

int ListMatchingFiles(std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(".");
    if (dir == nullptr) return CodeFromErrno(errno);
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with('.') && vlxformat::MatchesPattern(pattern, name) && IsRegularFile(dir, entry->d_name)) {
            names.emplace_back(name);
        }
        errno = 0;
    }
    int listing = errno;
    closedir(dir);
    return listing != 0 ? CodeFromErrno(listing) : 0;
}

}  // namespace platform
