// OpenStream and KindOf on Windows: the wide path through the C runtime's wide calls (its fopen takes
// the ANSI code page). The runtime's fopen knows no "x" (it truncates an existing file), so an
// exclusive stream is made from a handle that CreateFileW opened with CREATE_NEW.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/c_streams.h"
#include "platform/win32/device_names.h"

namespace platform {

namespace {

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY: return EINVAL;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}

// Any handle on what the name reaches, without reading or writing it.
HANDLE Look(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::FILE* CreateNew(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return nullptr;
    }
    // A device name (NUL, COM1, CON, ...) in any directory opens the device, and CREATE_NEW does
    // not refuse it: the name is taken.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        errno = EEXIST;
        return nullptr;
    }
    return StreamOfHandle(Handle{reinterpret_cast<std::intptr_t>(handle)}, "wb");
}

}  // namespace

bool NamesASpecialFile(const std::filesystem::path& path) { return KindOfName(path.wstring()) != NameKind::File; }

// A file's access is its directory's: the new file inherits the same ACL as any other made there.
std::FILE* CreatePrivateStream(const std::filesystem::path& path) { return CreateNew(path); }

bool SetLastingMode(std::FILE*, const std::filesystem::path& path, std::optional<std::filesystem::perms> mode) {
    if (!mode) return true;
    std::error_code code;
    std::filesystem::permissions(path, *mode, code);
    return !code;
}

std::FILE* StreamOfHandle(Handle handle, const char* mode) {
    std::string_view wanted = mode;
    int flags = (wanted.starts_with('r') ? _O_RDONLY : _O_WRONLY) | _O_BINARY;
    int fd = _open_osfhandle(handle.value, flags);
    if (fd < 0) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle.value));
        errno = EIO;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd);
    return file;
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    std::string_view wanted = mode;
    if (wanted == "wbx") return CreateNew(path);
    std::wstring wideMode(wanted.begin(), wanted.end());
    return _wfopen(path.c_str(), wideMode.c_str());
}

PathKind KindOf(const std::filesystem::path& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Directory;
    // The attributes of a device name look like a file's: only its handle tells.
    HANDLE handle = Look(path);
    if (handle == INVALID_HANDLE_VALUE) return PathKind::Missing;
    DWORD type = GetFileType(handle);
    ::CloseHandle(handle);
    if (type == FILE_TYPE_DISK) return PathKind::File;
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return PathKind::Stream;
    return PathKind::Other;
}

}  // namespace platform
