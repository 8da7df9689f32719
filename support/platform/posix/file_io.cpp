// The POSIX file calls behind the binary and text files.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/error_codes.h"
#include "platform/file_identity.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/open_retrying.h"
#include "platform/system_layer.h"

namespace platform {
namespace {

int Descriptor(Handle handle) { return static_cast<int>(handle.value); }

// ENOENT is 2 for a missing file and 3 when the directory that should hold it is missing.
int CodeForMissing(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return CodeFileNotFound;
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return CodePathNotFound;
    return CodeFileNotFound;
}

// Only a regular file or the null device (an empty input, as the old tools read NUL) is a file to
// read. A terminal, a FIFO or a socket would wait for input, and opening a serial line or another
// device can act on its hardware.
bool IsReadableKind(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return true;
    struct stat null;
    return S_ISCHR(info.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           info.st_rdev == null.st_rdev;
}

// Any other kind is refused as a file that is not there; a directory with access denied, as on the
// original platform.
int CodeForKind(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return CodeAccessDenied;
    return IsReadableKind(info) ? 0 : CodeFileNotFound;
}

// A file to read is judged by its name before it is opened, so that no device is opened at all, and
// again once it is open without waiting (a FIFO or terminal opens at once so), for a name that was
// replaced in between. A name that cannot be looked up is left to the open, for its failure code.
int OpenToRead(const std::string& path, Handle& handle) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (int refused = CodeForKind(info)) return refused;
    }
    constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    int fd = OpenRetrying(path, Flags | O_NONBLOCK);
    // Only a regular file that another process holds a lease on refuses an open without waiting: it
    // is opened again, waiting as any open would until the holder lets it go.
    if (fd < 0 && errno == EWOULDBLOCK) fd = OpenRetrying(path, Flags);
    if (fd < 0) return errno == ENOENT ? CodeForMissing(path) : CodeFromErrno(errno);
    int refused = fstat(fd, &info) != 0 ? CodeFromErrno(errno) : CodeForKind(info);
    // Reads wait as usual (the flag means nothing to a regular file or the null device anyway).
    if (refused == 0 && fcntl(fd, F_SETFL, 0) != 0) refused = CodeFromErrno(errno);
    if (refused != 0) {
        close(fd);
        return refused;
    }
    handle = Handle{fd};
    return 0;
}

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}};
}

}  // namespace

Handle StandardHandle(StandardStream stream) {
    switch (stream) {
        case StandardStream::Input: return Handle{STDIN_FILENO};
        case StandardStream::Output: return Handle{STDOUT_FILENO};
        case StandardStream::Error: break;
    }
    return Handle{STDERR_FILENO};
}

int OpenResolved(const std::string& path, OpenMode mode, Handle& handle) {
    handle = NoHandle;
    if (mode == OpenMode::ReadOnly) return OpenToRead(path, handle);
    // A file that is written may be a device (/dev/full, /dev/null); opening a directory for writing
    // fails with EISDIR.
    int flags = O_CLOEXEC | O_RDWR;
    if (mode == OpenMode::Create) flags |= O_CREAT | O_TRUNC;
    int fd = OpenRetrying(path, flags);
    if (fd < 0) {
        if (errno == ENOENT) return mode == OpenMode::Create ? CodePathNotFound : CodeForMissing(path);
        return CodeFromErrno(errno);
    }
    handle = Handle{fd};
    return 0;
}

int ReadFully(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        ssize_t n = read(Descriptor(handle), bytes + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return CodeFromErrno(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteFully(Handle handle, const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = write(Descriptor(handle), bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? CodeDiskWriteError : CodeFromErrno(errno);
        }
        if (n == 0) return CodeDiskWriteError;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int SizeOf(Handle handle, std::int64_t& size) {
    struct stat info;
    if (fstat(Descriptor(handle), &info) != 0) return CodeFromErrno(errno);
    size = info.st_size;
    return 0;
}

int PositionOf(Handle handle, std::int64_t& position) {
    off_t at = lseek(Descriptor(handle), 0, SEEK_CUR);
    if (at < 0) return CodeFromErrno(errno);
    position = at;
    return 0;
}

int SeekTo(Handle handle, std::int64_t position) {
    if (lseek(Descriptor(handle), static_cast<off_t>(position), SEEK_SET) < 0) return CodeFromErrno(errno);
    return 0;
}

int CloseHandle(Handle handle) {
    // The handle is released even when close reports a failure; retrying could close another file.
    if (close(Descriptor(handle)) != 0 && errno != EINTR) return CodeFromErrno(errno);
    return 0;
}

bool IsCharacterDevice(Handle handle) {
    struct stat info;
    return fstat(Descriptor(handle), &info) == 0 && S_ISCHR(info.st_mode);
}

bool IdentityOfHandle(Handle handle, FileIdentity& identity) {
    struct stat info;
    if (fstat(Descriptor(handle), &info) != 0) return false;
    identity = IdentityOf(info);
    return true;
}

int StampOfResolved(const std::string& path, FileStamp& stamp) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? CodeFileNotFound : CodeFromErrno(errno);
    stamp = {IdentityOf(info), info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    return 0;
}

int IdentityOfResolved(const std::string& path, FileIdentity& identity) {
    FileStamp stamp;
    int code = StampOfResolved(path, stamp);
    if (code == 0) identity = stamp.identity;
    return code;
}

}  // namespace platform
