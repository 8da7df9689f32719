// The POSIX name rules: a name is created as it is written, and through a dangling symbolic link.
#include "platform/name_resolution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string NameAsCreated(std::string_view name) { return std::string(name); }

bool DanglingLinkTarget(const std::string& path, std::string& target) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    // The size lstat gives may be 0 (some file systems) or grow meanwhile: read until it fits.
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    for (;;) {
        ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return !target.empty();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
