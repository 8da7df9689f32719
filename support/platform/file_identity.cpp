// The identity of a name: the file it resolves to, or the file that creating it would make.
#include "platform/file_identity.h"

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "platform/name_resolution.h"
#include "name_match.h"
#include "platform/system_layer.h"

namespace platform {
namespace {

// As many links as the system follows in one path before it gives up (ELOOP).
constexpr int LinksFollowed = 40;

bool IdentityOfResolvedPath(const std::string& resolved, FileIdentity& identity, int linksLeft) {
    int code = IdentityOfResolved(resolved, identity);
    if (code != CodeFileNotFound) return code == 0;
    std::size_t slash = resolved.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
    // Creating a dangling link's name creates its target.
    std::string target;
    if (DanglingLinkTarget(resolved, target)) {
        if (linksLeft == 0) return false;
        return IdentityOfResolvedPath(target.front() == '/' ? target : directory + target, identity, linksLeft - 1);
    }
    // The file that creating the name would make is known by the name the system would give it.
    std::string name = NameAsCreated(slash == std::string::npos ? resolved : resolved.substr(slash + 1));
    DirectoryStamp stamp;
    if (name.empty() || StampOfDirectory(directory, stamp) != 0) return false;
    identity = stamp.identity;
    identity.newName = vlxformat::FoldedName(name);
    return true;
}

}  // namespace

int StampOfPath(std::string_view path, FileStamp& stamp) {
    std::string resolved;
    if (int code = ResolvePath(path, resolved)) return code;
    return resolved.empty() ? CodePathNotFound : StampOfResolved(resolved, stamp);
}

int IdentityOfPath(std::string_view path, FileIdentity& identity) {
    std::string resolved;
    int code = ResolvePath(path, resolved);
    if (code == CodePathNotFound || (code == 0 && resolved.empty())) return CodeFileNotFound;
    if (code != 0) return code;
    return IdentityOfResolvedPath(resolved, identity, LinksFollowed) ? 0 : CodeFileNotFound;
}

}  // namespace platform
