// The file head copier's pure part, and its chunk copy on real files in-process.
#include <gtest/gtest.h>

#include "headcopy.h"
#include "temp_dir.h"

using namespace headcopy;

namespace {

// Copies heads of a 9000-byte file through CopyFileHead and checks both the returned count and the
// bytes written. Sizes lie on and beside 4096, and a size of 20000 returns 9000. Both files are
// closed before the result is read back.
TEST(CopyFileHead, CopiesTheHeadAndStopsAtTheOriginsEnd) {
    TempDir dir;
    std::string origin;
    // The period of 253 does not divide 4096, so a block copied twice or from the wrong offset
    // shows up as different bytes.
    for (int i = 0; i < 9000; ++i) origin += static_cast<char>(i % 253);
    dir.Write("origin", origin);
    struct Case {
        std::int32_t size;
        std::int64_t copied;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {4095, 4095}, {4096, 4096}, {4097, 4097}, {9000, 9000}, {20000, 9000}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.size);
        BinaryFile from, to;
        OpenReadOnly(from, dir / "origin");
        Create(to, dir / "head");
        EXPECT_EQ(CopyFileHead(from, to, row.size), row.copied);
        Close(to);
        Close(from);
        EXPECT_EQ(dir.Read("head"), origin.substr(0, static_cast<std::size_t>(row.copied)));
    }
}

}  // namespace
