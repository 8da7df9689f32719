// GetLastError to toolset code, as a table: the one place where Win32 failures get their numbers.
#include "platform/win32/error_codes.h"

#include <windows.h>

#include "platform/error_codes.h"

namespace platform {
namespace {

struct Win32Code {
    DWORD error;
    int code;
};

constexpr Win32Code Win32Table[] = {
    {ERROR_FILE_NOT_FOUND, CodeFileNotFound},      {ERROR_PATH_NOT_FOUND, CodePathNotFound},
    // A standard handle the tool was started without: EBADF's 9, as on Linux.
    {ERROR_INVALID_HANDLE, CodeBadHandle},
    {ERROR_TOO_MANY_OPEN_FILES, CodeTooManyOpenFiles}, {ERROR_ACCESS_DENIED, CodeAccessDenied},
    {ERROR_WRITE_PROTECT, CodeWriteProtected},     {ERROR_NOT_READY, CodeDriveNotReady},
    {ERROR_GEN_FAILURE, CodeGeneralFailure},       {ERROR_HANDLE_DISK_FULL, CodeDiskWriteError},
    {ERROR_DISK_FULL, CodeDiskWriteError},         {ERROR_SHARING_VIOLATION, CodeAccessDenied},
    {ERROR_LOCK_VIOLATION, CodeAccessDenied},      {ERROR_INVALID_NAME, CodePathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, CodePathNotFound}, {ERROR_DIRECTORY, CodePathNotFound},
    // A pipe whose reader is closing or gone is EPIPE's 32, as on Linux. (A read that meets a broken
    // pipe is the end of the input and never gets here.)
    {ERROR_NO_DATA, CodeBrokenPipe},               {ERROR_PIPE_NOT_CONNECTED, CodeBrokenPipe},
    {ERROR_BROKEN_PIPE, CodeBrokenPipe},
};

}  // namespace

int CodeFromWin32Error(unsigned long error) {
    for (const Win32Code& row : Win32Table) {
        if (row.error == error) return row.code;
    }
    return CodeSystemFailure;
}

}  // namespace platform
