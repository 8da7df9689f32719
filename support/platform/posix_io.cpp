// The system file calls behind the binary and text files.
#include "platform/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/case_blind.h"
#include "platform/error_codes.h"

namespace platform {
namespace {

// ENOENT is 2 for a missing file and 3 when the directory that should hold it is missing.
int CodeForMissing(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return CodeFileNotFound;
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return CodePathNotFound;
    return CodeFileNotFound;
}

int OpenRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int OpenFile(std::string_view path, OpenMode mode, int& handle) {
    handle = -1;
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
        case OpenMode::ReadOnly: flags |= O_RDONLY; break;
        case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    std::string resolved;
    int fd = -1;
    if (mode != OpenMode::Create) {
        // A name that opens as written is its own exact match; only a missing one needs the
        // case-blind look into its directories. Creating always looks first, so that it truncates
        // an existing match rather than making a second file.
        if (int code = SeparatedPath(path, resolved)) return code;
        fd = OpenRetrying(resolved, flags);
    }
    if (fd < 0 && (mode == OpenMode::Create || errno == ENOENT || errno == ENOTDIR)) {
        if (int code = ResolvePath(path, resolved)) return code;
        fd = OpenRetrying(resolved, flags);
    }
    if (resolved.empty()) return CodeFileNotFound;
    if (fd < 0) {
        if (errno == ENOENT) return mode == OpenMode::Create ? CodePathNotFound : CodeForMissing(resolved);
        return CodeFromErrno(errno);
    }
    // A directory opens for reading on Linux; as a file it is refused, as on the original platform.
    // (Opening it for writing already fails with EISDIR.)
    struct stat info;
    if (mode == OpenMode::ReadOnly && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        return CodeAccessDenied;
    }
    if (mode == OpenMode::Create) NoteCreated(resolved);
    handle = fd;
    return 0;
}

int ReadFully(int handle, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        ssize_t n = read(handle, bytes + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return CodeFromErrno(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteFully(int handle, const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = write(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? CodeDiskWriteError : CodeFromErrno(errno);
        }
        if (n == 0) return CodeDiskWriteError;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int SizeOf(int handle, std::int64_t& size) {
    struct stat info;
    if (fstat(handle, &info) != 0) return CodeFromErrno(errno);
    size = info.st_size;
    return 0;
}

int PositionOf(int handle, std::int64_t& position) {
    off_t at = lseek(handle, 0, SEEK_CUR);
    if (at < 0) return CodeFromErrno(errno);
    position = at;
    return 0;
}

int SeekTo(int handle, std::int64_t position) {
    if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return CodeFromErrno(errno);
    return 0;
}

int CloseHandle(int handle) {
    // The handle is released even when close reports a failure; retrying could close another file.
    if (close(handle) != 0 && errno != EINTR) return CodeFromErrno(errno);
    return 0;
}

bool IsCharacterDevice(int handle) {
    struct stat info;
    return fstat(handle, &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace platform
