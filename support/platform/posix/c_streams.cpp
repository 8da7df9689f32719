// OpenStream and KindOf on POSIX: a path is its bytes.
#include "platform/c_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    if (std::string_view(mode) != "wbx") return std::fopen(path.c_str(), mode);
    // O_EXCL alone already refuses a link in the name's place; O_NOFOLLOW says so again.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

PathKind KindOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return PathKind::Missing;
    if (S_ISREG(status.st_mode)) return PathKind::File;
    if (S_ISDIR(status.st_mode)) return PathKind::Directory;
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return PathKind::Stream;
    return PathKind::Other;
}

}  // namespace platform
