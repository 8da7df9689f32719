// Case-blind path resolution over the real directory tree.
#include "platform/case_blind.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/error_codes.h"

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The names of the directory last looked into.
// A tool that creates many new files in one directory (every one of them missing as written) looks
// them up here instead of listing the directory again for each. The directory's modification time
// tells when the index no longer holds; the tool's own creates are added as they happen. (A change
// by another process within the same timestamp tick as the tool's own last create goes unseen.)
struct DirectoryIndex {
    std::string directory;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    CaseBlindNames names;
};
DirectoryIndex lastIndex;

bool StatDirectory(const std::string& directory, struct stat& info) {
    return stat(directory.empty() ? "." : directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IndexHolds(const std::string& directory, const struct stat& info) {
    return lastIndex.directory == directory && lastIndex.device == info.st_dev && lastIndex.inode == info.st_ino &&
           lastIndex.changed.tv_sec == info.st_mtim.tv_sec && lastIndex.changed.tv_nsec == info.st_mtim.tv_nsec;
}

const DirectoryIndex* IndexOf(const std::string& directory) {
    struct stat info;
    if (!StatDirectory(directory, info)) return nullptr;
    if (IndexHolds(directory, info)) return &lastIndex;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return nullptr;
    lastIndex = DirectoryIndex{directory, info.st_dev, info.st_ino, info.st_mtim, {}};
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) lastIndex.names.Add(name);
    return &lastIndex;
}

}  // namespace

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = FoldCase(c);
    return folded;
}

void CaseBlindNames::Add(const std::string& name) { byFolded_[FoldedName(name)].insert(name); }

std::optional<std::string> CaseBlindNames::Find(std::string_view wanted) const {
    auto found = byFolded_.find(FoldedName(wanted));
    if (found == byFolded_.end()) return std::nullopt;
    const std::set<std::string>& matches = found->second;
    if (auto exact = matches.find(std::string(wanted)); exact != matches.end()) return *exact;
    return *matches.begin();
}

namespace {

bool StartsWithDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool CannotExist(std::string_view path) { return path.size() > MaxPathLength || StartsWithDriveLetter(path); }

}  // namespace

int SeparatedPath(std::string_view path, std::string& separated) {
    if (CannotExist(path)) return CodePathNotFound;
    separated = path;
    std::ranges::replace(separated, '\\', '/');
    return 0;
}

int ResolvePath(std::string_view path, std::string& resolved, std::string_view base) {
    if (CannotExist(path)) return CodePathNotFound;
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    resolved = absolute ? std::string_view{} : base;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        std::string directory = resolved;
        if (!component.empty() && component != "." && component != "..") {
            std::string candidate = directory + std::string(component);
            if (!Exists(candidate)) {
                if (const DirectoryIndex* index = IndexOf(directory)) {
                    if (std::optional<std::string> match = index->names.Find(component)) candidate = directory + *match;
                }
            }
            resolved = candidate;
        } else {
            resolved += component;
        }
        if (end == path.size()) break;
        resolved += '/';
        start = end + 1;
    }
    return 0;
}

void NoteCreated(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    struct stat info;
    if (lastIndex.directory != directory || !StatDirectory(directory, info)) return;
    lastIndex.names.Add(path.substr(directory.size()));
    lastIndex.changed = info.st_mtim;
}

}  // namespace platform
