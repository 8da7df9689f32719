// The image patcher's pure parts, and its placement on real files in-process.
#include <gtest/gtest.h>

#include <array>

#include "temp_dir.h"
#include "vlxpatch.h"

using namespace vlxpatch;

namespace {

TEST(PaddingCount, FillsUpToTheOffsetOnlyWhenTheBinaryIsShorter) {
    struct Case {
        std::int64_t binarySize;
        std::int32_t offset;
        std::int64_t padding;
    };
    const Case cases[] = {
        {0, 0, 0},         {10, 0, 0},          {10, 9, 0},
        {10, 10, 0},       {10, 11, 1},         {0, 5000, 5000},
        {2, 32768, 32766}, {0, 2147483647, 2147483647}, {3000000000LL, 2147483647, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.binarySize) + " to " + std::to_string(row.offset));
        EXPECT_EQ(PaddingCount(row.binarySize, row.offset), row.padding);
    }
}

TEST(PadAndPlace, AppendZerosThenCopyTheImageAtTheOffset) {
    TempDir dir;
    dir.Write("bin", "ABC");
    std::string imageBytes;
    for (int i = 0; i < 5000; ++i) imageBytes += static_cast<char>('a' + i % 23);
    dir.Write("img", imageBytes);
    BinaryFile binary, image;
    OpenExisting(binary, dir / "bin");
    OpenReadOnly(image, dir / "img");
    std::array<unsigned char, PatchChunkSize> buffer;
    PadBinary(binary, 4097, buffer);
    PlaceImage(binary, image, 4100, FileSize(image), buffer);
    Close(image);
    Close(binary);
    EXPECT_EQ(dir.Read("bin"), "ABC" + std::string(4097, '\0') + imageBytes);
}

TEST(PlaceImage, CopiesNoMoreThanTheSizeGivenEvenWhenTheImageGrowsUnderIt) {
    // The binary and the image are two handles on one file: each chunk written at the end makes the
    // image longer, so only the measured size ends the copy.
    TempDir dir;
    std::string start(3000, 'q');
    start[0] = 'S';
    dir.Write("both", start);
    BinaryFile binary, image;
    OpenExisting(binary, dir / "both");
    OpenReadOnly(image, dir / "both");
    std::array<unsigned char, PatchChunkSize> buffer;
    PlaceImage(binary, image, 3000, FileSize(image), buffer);
    Close(image);
    Close(binary);
    EXPECT_EQ(dir.Read("both"), start + start);
}

}  // namespace
