// File identities from the device and inode numbers.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/case_blind.h"

namespace platform {
namespace {

FileIdentity IdentityOfInfo(const struct stat& info, std::string newName = {}) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), std::move(newName)};
}

}  // namespace

bool IdentityOfHandle(int handle, FileIdentity& identity) {
    struct stat info;
    if (fstat(handle, &info) != 0) return false;
    identity = IdentityOfInfo(info);
    return true;
}

bool IdentityOfPath(std::string_view path, FileIdentity& identity) {
    std::string resolved;
    if (ResolvePath(path, resolved) != 0 || resolved.empty()) return false;
    struct stat info;
    if (stat(resolved.c_str(), &info) == 0) {
        identity = IdentityOfInfo(info);
        return true;
    }
    if (errno != ENOENT) return false;
    std::size_t slash = resolved.find_last_of('/');
    std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    std::string directory = slash == std::string::npos ? "." : resolved.substr(0, slash == 0 ? 1 : slash);
    if (name.empty() || stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    identity = IdentityOfInfo(info, FoldedName(name));
    return true;
}

}  // namespace platform
