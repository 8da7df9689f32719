// Case-blind path resolution over the real directory tree.
#include "platform/case_blind.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/error_codes.h"

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

std::optional<std::string> ChooseCaseBlindMatch(std::string_view wanted, std::span<const std::string> entries) {
    std::optional<std::string> best;
    for (const std::string& name : entries) {
        if (name == wanted) return name;
        if (EqualIgnoringCase(name, wanted) && (!best || name < *best)) best = name;
    }
    return best;
}

int ResolvePath(std::string_view path, std::string& resolved) {
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return CodePathNotFound;
    }
    resolved.clear();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        std::string directory = resolved;
        if (!component.empty() && component != "." && component != "..") {
            std::string candidate = directory + std::string(component);
            if (!Exists(candidate)) {
                std::vector<std::string> names = DirectoryNames(directory);
                if (std::optional<std::string> match = ChooseCaseBlindMatch(component, names)) {
                    candidate = directory + *match;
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

}  // namespace platform
