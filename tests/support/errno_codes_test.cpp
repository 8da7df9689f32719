// The errno map of the POSIX layer.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/posix/errno_codes.h"

namespace {

TEST(ErrorCodes, MapErrnoToTheToolsetCodes) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4},   {ENFILE, 4},
        {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},       {ETXTBSY, 5}, {ENOSPC, 101}, {EDQUOT, 101},
        {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152},      {ENODEV, 152}, {EIO, 162},   {EPIPE, 32},
        {EBADF, 9},
        // Every errno without a row gives one code: never the directory search's end (18 is EXDEV),
        // the usage status (1 is EPERM's number, mapped), nor another tool status.
        {EXDEV, 199}, {EINVAL, 199}, {ESPIPE, 199}, {EAGAIN, 199}, {1000, 199},
    };
    for (auto [error, code] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(platform::CodeFromErrno(error), code);
    }
}

}  // namespace
