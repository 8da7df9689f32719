// The Win32 file calls behind the binary and text files: Unicode names, binary transfers only.
#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/error_codes.h"
#include "platform/file_identity.h"
#include "platform/system_layer.h"
#include "platform/win32/device_names.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/interrupts.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

HANDLE Native(Handle handle) { return reinterpret_cast<HANDLE>(handle.value); }
Handle FromNative(HANDLE handle) { return Handle{reinterpret_cast<std::intptr_t>(handle)}; }

int LastErrorCode() { return CodeFromWin32Error(GetLastError()); }

// A single transfer moves at most this much, so a count above 4 GiB is split too.
constexpr std::size_t TransferLimit = 1u << 30;

// Only a file on disk or the null device (an empty input, as the old tools read NUL) is a file to
// read: a console would wait for the keyboard, a serial or parallel port or a pipe for its other end.
// Another device is refused by its name, before it is opened; a name that still opens something else
// (a device reached through \\?\) is refused by the handle's type.
bool IsReadableKind(HANDLE file, NameKind kind) {
    DWORD type = GetFileType(file);
    return type == FILE_TYPE_DISK || (type == FILE_TYPE_CHAR && kind == NameKind::NullDevice);
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, {}};
}

}  // namespace

Handle StandardHandle(StandardStream stream) {
    switch (stream) {
        case StandardStream::Input: return FromNative(GetStdHandle(STD_INPUT_HANDLE));
        case StandardStream::Output: return FromNative(GetStdHandle(STD_OUTPUT_HANDLE));
        case StandardStream::Error: break;
    }
    return FromNative(GetStdHandle(STD_ERROR_HANDLE));
}

int OpenResolved(const std::string& path, OpenMode mode, Handle& handle) {
    handle = NoHandle;
    EndIfInterrupted();
    const std::wstring name = WideText(path);
    // A file that is written may be a device (NUL); one that is read only as IsReadableKind says.
    NameKind kind = mode == OpenMode::ReadOnly ? KindOfName(name) : NameKind::File;
    if (kind == NameKind::OtherDevice) return CodeFileNotFound;
    DWORD access = mode == OpenMode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = mode == OpenMode::Create ? CREATE_ALWAYS : OPEN_EXISTING;
    // Other programs may go on reading, writing and deleting the file, as on POSIX.
    HANDLE file = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // Creating in a missing directory says "file not found" on some systems; it is the path.
        if (mode == OpenMode::Create && error == ERROR_FILE_NOT_FOUND) return CodePathNotFound;
        return CodeFromWin32Error(error);
    }
    // A directory does not open without backup semantics: it is refused with access denied (5).
    if (mode == OpenMode::ReadOnly && !IsReadableKind(file, kind)) {
        ::CloseHandle(file);
        return CodeFileNotFound;
    }
    handle = FromNative(file);
    return 0;
}

int ReadFully(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        EndIfInterrupted();
        DWORD n = 0;
        DWORD want = static_cast<DWORD>(std::min(count - got, TransferLimit));
        if (!ReadFile(Native(handle), bytes + got, want, &n, nullptr)) {
            DWORD error = GetLastError();
            // The writer of a pipe has gone: the end of the input.
            if (error == ERROR_BROKEN_PIPE) break;
            EndIfInterrupted();
            return CodeFromWin32Error(error);
        }
        if (n == 0) break;
        got += n;
    }
    // A console read that Ctrl-C cut short looks like the end of the input.
    EndIfInterrupted();
    return 0;
}

int WriteFully(Handle handle, const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        EndIfInterrupted();
        DWORD n = 0;
        DWORD want = static_cast<DWORD>(std::min(count - done, TransferLimit));
        if (!WriteFile(Native(handle), bytes + done, want, &n, nullptr)) {
            EndIfInterrupted();
            return done > 0 ? CodeDiskWriteError : LastErrorCode();
        }
        if (n == 0) return CodeDiskWriteError;
        done += n;
    }
    return 0;
}

int SizeOf(Handle handle, std::int64_t& size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(Native(handle), &value)) return LastErrorCode();
    size = value.QuadPart;
    return 0;
}

int PositionOf(Handle handle, std::int64_t& position) {
    LARGE_INTEGER zero{};
    LARGE_INTEGER at;
    if (!SetFilePointerEx(Native(handle), zero, &at, FILE_CURRENT)) return LastErrorCode();
    position = at.QuadPart;
    return 0;
}

int SeekTo(Handle handle, std::int64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (!SetFilePointerEx(Native(handle), to, nullptr, FILE_BEGIN)) return LastErrorCode();
    return 0;
}

int CloseHandle(Handle handle) {
    if (!::CloseHandle(Native(handle))) return LastErrorCode();
    return 0;
}

bool IsCharacterDevice(Handle handle) { return GetFileType(Native(handle)) == FILE_TYPE_CHAR; }

bool IdentityOfHandle(Handle handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(Native(handle), &info)) return false;
    identity = IdentityOf(info);
    return true;
}

int StampOfResolved(const std::string& path, FileStamp& stamp) {
    // No access asked: the identity of a file that may not be read can still be taken.
    HANDLE file = CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrorCode();
    BY_HANDLE_FILE_INFORMATION info;
    bool taken = GetFileInformationByHandle(file, &info) != 0;
    int code = taken ? 0 : LastErrorCode();
    ::CloseHandle(file);
    if (!taken) return code;
    // The last write time comes in 100-nanosecond steps.
    std::uint64_t ticks = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
    stamp = {IdentityOf(info),
             static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
             static_cast<std::int64_t>(ticks / 10000000), static_cast<std::int64_t>(ticks % 10000000) * 100};
    return 0;
}

int IdentityOfResolved(const std::string& path, FileIdentity& identity) {
    FileStamp stamp;
    int code = StampOfResolved(path, stamp);
    if (code == 0) identity = stamp.identity;
    return code;
}

}  // namespace platform
