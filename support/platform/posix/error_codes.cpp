// errno to toolset code, as a table: the one place where POSIX failures get their numbers.
#include "platform/posix/errno_codes.h"

#include <cerrno>

#include "platform/error_codes.h"

namespace platform {
namespace {

// Pairs errno values with toolset codes; CodeFromErrno scans the table from the top and returns
// the first row that fits. Several errno values share one code, as EACCES and EISDIR both give 5,
// so a code cannot be turned back into its errno.
struct ErrnoCode {
    int error;
    int code;
};

constexpr ErrnoCode ErrnoTable[] = {
    {ENOENT, CodeFileNotFound},     {ENOTDIR, CodePathNotFound},   {ENAMETOOLONG, CodePathNotFound},
    {ELOOP, CodePathNotFound},      {EMFILE, CodeTooManyOpenFiles}, {ENFILE, CodeTooManyOpenFiles},
    {EACCES, CodeAccessDenied},     {EPERM, CodeAccessDenied},     {EISDIR, CodeAccessDenied},
    {ETXTBSY, CodeAccessDenied},    {ENOSPC, CodeDiskWriteError},  {EDQUOT, CodeDiskWriteError},
    {EFBIG, CodeDiskWriteError},    {EROFS, CodeWriteProtected},   {ENXIO, CodeDriveNotReady},
    {ENODEV, CodeDriveNotReady},    {EIO, CodeGeneralFailure},     {EBADF, CodeBadHandle},
    {EPIPE, CodeBrokenPipe},
};

}  // namespace

int CodeFromErrno(int error) {
    for (const ErrnoCode& row : ErrnoTable) {
        if (row.error == error) return row.code;
    }
    // An errno of 0 has no row and ends here too, so callers check for a failure first.
    return CodeSystemFailure;
}

}  // namespace platform
