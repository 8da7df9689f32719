// The Win32 open of a file to be replaced: OPEN_ALWAYS where creating uses CREATE_ALWAYS, and the
// truncation once the caller has seen which file it is.
#include "platform/open_for_rewrite.h"

#include <windows.h>

#include "platform/error_codes.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/interrupts.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

HANDLE Native(Handle handle) { return reinterpret_cast<HANDLE>(handle.value); }

}  // namespace

int OpenResolvedForRewrite(const std::string& path, Handle& handle, OpenedFile& opened) {
    handle = NoHandle;
    EndIfInterrupted();
    // The sharing of every other open: other programs may go on reading, writing and deleting.
    HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // Creating in a missing directory says "file not found" on some systems; it is the path.
        return error == ERROR_FILE_NOT_FOUND ? CodePathNotFound : CodeFromWin32Error(error);
    }
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    DWORD type = GetFileType(file);
    opened = OpenedFile{};
    opened.isCharacterDevice = type == FILE_TYPE_CHAR;
    if (type == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(file, &info)) {
            int code = CodeFromWin32Error(GetLastError());
            ::CloseHandle(file);
            return code;
        }
        // Creating over a hidden or system file is refused (CREATE_ALWAYS with normal attributes).
        if (existed && (info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
            ::CloseHandle(file);
            return CodeAccessDenied;
        }
        opened.identity = FileIdentity{info.dwVolumeSerialNumber,
                           (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, {}};
        opened.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        opened.isRegular = true;
    }
    handle = Handle{reinterpret_cast<std::intptr_t>(file)};
    return 0;
}

int EmptyOpenedFile(Handle handle, const OpenedFile& opened) {
    if (!opened.isRegular || opened.size == 0) return 0;
    // The open left the position at the start, where the end of the file now goes.
    if (!SetEndOfFile(Native(handle))) return CodeFromWin32Error(GetLastError());
    return 0;
}

}  // namespace platform
