// OpenStream and KindOf on POSIX: a path is its bytes.
#include "platform/c_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {

namespace {

std::FILE* CreateExclusive(const std::filesystem::path& path, mode_t mode) {
    // O_EXCL alone already refuses a link in the name's place; O_NOFOLLOW says so again.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    return StreamOfHandle(Handle{fd}, "wb");
}

}  // namespace

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    // Only the exact text "wbx" takes the exclusive path; 0666 is then narrowed by the process's
    // umask.
    if (std::string_view(mode) != "wbx") return std::fopen(path.c_str(), mode);
    return CreateExclusive(path, 0666);
}

bool NamesASpecialFile(const std::filesystem::path& path) {
    struct stat status {};
    // Links are followed, and a name that stat cannot reach counts as not special.
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

// Only the owner gets access from the moment the file exists; SetLastingMode can widen that later.
std::FILE* CreatePrivateStream(const std::filesystem::path& path) { return CreateExclusive(path, 0600); }

bool SetLastingMode(std::FILE* file, const std::filesystem::path&, std::optional<std::filesystem::perms> mode) {
    mode_t bits = 0;
    if (mode) {
        bits = static_cast<mode_t>(*mode & std::filesystem::perms::mask);
    } else {
        // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        bits = 0666 & ~mask;
    }
    // Unlike creation, fchmod does not apply the umask, so the bits land exactly as computed.
    return ::fchmod(::fileno(file), bits) == 0;
}

// Takes over the handle: the stream owns it on success, and a failure closes it, with errno kept
// from fdopen for the caller.
std::FILE* StreamOfHandle(Handle handle, const char* mode) {
    int fd = static_cast<int>(handle.value);
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

PathKind KindOf(const std::filesystem::path& path) {
    struct stat status {};
    // Every stat failure reads as Missing, a dangling link or an unsearchable directory included.
    if (::stat(path.c_str(), &status) != 0) return PathKind::Missing;
    if (S_ISREG(status.st_mode)) return PathKind::File;
    if (S_ISDIR(status.st_mode)) return PathKind::Directory;
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return PathKind::Stream;
    return PathKind::Other;
}

}  // namespace platform
