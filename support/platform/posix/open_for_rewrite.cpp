// The POSIX open of a file to be replaced: created when missing, never truncated by the open; an
// existing file is looked at once (fstat) for all the caller needs to know of it.
#include "platform/open_for_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_codes.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/open_retrying.h"

namespace platform {

int OpenResolvedForRewrite(const std::string& path, Handle& handle, OpenedFile& opened) {
    handle = NoHandle;
    opened = OpenedFile{};
    // Most names are new: a file made by this open is empty and is no file the caller knows.
    int fd = OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC);
    if (fd >= 0) {
        opened.isRegular = true;
        handle = Handle{fd};
        return 0;
    }
    // Something has the name (a dangling link too, whose target the second open creates).
    if (errno == EEXIST) fd = OpenRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC);
    // The codes of the creating open: a missing directory on the way is 3.
    if (fd < 0) return errno == ENOENT ? CodePathNotFound : CodeFromErrno(errno);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int code = CodeFromErrno(errno);
        close(fd);
        return code;
    }
    opened.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}};
    opened.size = info.st_size;
    opened.isRegular = S_ISREG(info.st_mode);
    opened.isCharacterDevice = S_ISCHR(info.st_mode);
    handle = Handle{fd};
    return 0;
}

int EmptyOpenedFile(Handle handle, const OpenedFile& opened) {
    // O_TRUNC leaves a FIFO or a device as it is, where ftruncate would fail.
    if (!opened.isRegular || opened.size == 0) return 0;
    int result;
    do {
        result = ftruncate(static_cast<int>(handle.value), 0);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : CodeFromErrno(errno);
}

}  // namespace platform
