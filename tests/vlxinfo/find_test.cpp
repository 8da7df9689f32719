// What a place holds (an image, a cut one, none), the find scan over larger files, and the commands
// that take from it: --offset auto, and the place named when a file holds an image elsewhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "image_find.h"
#include "image_reader.h"
#include "temp_dir.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo;
using namespace vlxinfo_test;
using namespace std::string_literals;

std::span<const std::uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

PlaceKind KindAt(const std::string& bytes, bool whole) {
    MemorySource source(Span(bytes));
    return ClassifyPlace(source, whole).kind;
}

std::vector<FoundFile> Found(const std::string& bytes) {
    MemorySource source(Span(bytes));
    std::vector<FoundFile> found;
    EXPECT_TRUE(FindFiles(source, [&](const FoundFile& file) { found.push_back(file); }));
    return found;
}

std::string Joined(const std::vector<std::string>& streams) {
    std::string file = "TSRL";
    for (const std::string& stream : streams) file += Le16(static_cast<std::uint16_t>(stream.size())) + stream;
    return file + std::string(4, '\0');
}

std::string Image() { return MakeImage({{"A       .BIN", SeededBytes(300, 1)}, {"B       .TSR", Joined({"\x41\xC0\x00"s, "\x41\x60\x42\x00"s})}}); }

// By the order vlxbuild writes in: zeros, then the count and the first name (never a zero byte),
// then the files, the magic last.
TEST(VlxInfoPlace, TellsACutImageFromZerosByTheOrderVlxbuildWritesIn) {
    std::string image = Image();
    std::string cut = std::string(4, '\0') + image.substr(4);
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
        PlaceKind kind;
    };
    const std::vector<Case> cases = {
        {"an image", image, true, PlaceKind::Image},
        {"an image inside a file", image, false, PlaceKind::Image},
        {"the magic not yet written", cut, true, PlaceKind::CutImage},
        {"cut in the first name", cut.substr(0, 12), true, PlaceKind::CutImage},
        {"cut after the count", cut.substr(0, 8), false, PlaceKind::CutImage},
        {"an empty file", "", true, PlaceKind::CutImage},
        {"cut in the count", std::string(6, '\0'), true, PlaceKind::CutImage},
        {"zeros", std::string(16384, '\0'), true, PlaceKind::NoImage},
        {"zeros inside a file", std::string(70000, '\0'), false, PlaceKind::NoImage},
        {"zeros and a count", std::string(4, '\0') + Le32(3) + std::string(100, '\0'), false, PlaceKind::NoImage},
        {"a zero byte in the first name", std::string(4, '\0') + Le32(1) + "A\0"s + std::string(10, ' '), true, PlaceKind::NoImage},
        {"a negative count", std::string(4, '\0') + Le32(0xFFFFFFFF) + "A       .BIN", true, PlaceKind::NoImage},
        {"few bytes inside a file", std::string(6, '\0'), false, PlaceKind::NoImage},
        {"another magic", "MZ\x90" + std::string(100, '\0'), true, PlaceKind::NoImage},
        {"a short text", "abc", true, PlaceKind::NoImage},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(KindAt(row.bytes, row.whole), row.kind);
    }
}

TEST(VlxInfoFind, FindsImagesAndJoinedFilesAndPassesOverChanceMagics) {
    std::string image = Image();
    std::string joinedEntry = Joined({"\x41\xC0\x00"s, "\x41\x60\x42\x00"s});
    std::size_t joinedAt = image.find("TSRL");
    ASSERT_NE(joinedAt, std::string::npos);
    FoundFile imageAt{FoundKind::Image, 0, 2, 16384};
    FoundFile joinedIn{FoundKind::Joined, 0, 2, static_cast<std::int64_t>(joinedEntry.size())};
    auto at = [](FoundFile file, std::int64_t offset, std::int64_t inside = 0) {
        file.offset = offset + inside;
        return file;
    };
    // A binary's own bytes: the magics as strings its code compares, then zeros; a count that runs
    // past the end; a directory out of name order; an offset inside the header.
    std::string chance = "MFS\0\0\0\0\0TSRL\0\0\0\0code"s + "MFS\0"s + Le32(0x7FFFFFFF) + "TSRL\x05\0abcde\0\0\0\0"s;
    std::string unsorted = image;
    std::swap_ranges(unsorted.begin() + 8, unsorted.begin() + 8 + 12, unsorted.begin() + 26);
    std::string inside = image;
    inside.replace(8 + 12, 4, Le32(16));
    std::string code(5000, '\x90');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<FoundFile> found;
    };
    const std::vector<Case> cases = {
        {"nothing", code + chance + std::string(20000, '\0'), {}},
        {"an image alone", image, {imageAt, at(joinedIn, 0, static_cast<std::int64_t>(joinedAt))}},
        {"one image in a binary", code + image + chance,
         {at(imageAt, 5000), at(joinedIn, 5000, static_cast<std::int64_t>(joinedAt))}},
        {"two images", code + image + chance + image,
         {at(imageAt, 5000), at(joinedIn, 5000, static_cast<std::int64_t>(joinedAt)),
          at(imageAt, static_cast<std::int64_t>(5000 + image.size() + chance.size())),
          at(joinedIn, static_cast<std::int64_t>(5000 + image.size() + chance.size()), static_cast<std::int64_t>(joinedAt))}},
        {"a joined file alone", joinedEntry, {joinedIn}},
        // The image is passed over; the joined file inside it is still one.
        {"a directory out of name order", code + unsorted, {at(joinedIn, 5000, static_cast<std::int64_t>(joinedAt))}},
        {"an offset inside the header", code + inside, {at(joinedIn, 5000, static_cast<std::int64_t>(joinedAt))}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Found(row.bytes), row.found);
    }
}

// A file full of magics: every one is a candidate, and each looks at a bounded number of bytes, so
// the scan stays linear (a joined file's entries are walked once, however many magics lead there).
TEST(VlxInfoFind, AFileFullOfMagicsCostsBytesInStepWithTheFile) {
    struct Case {
        const char* what;
        std::string unit;
    };
    // "TSRL" and a size word before each: every magic's walk joins the one chain, which never ends.
    std::string chain;
    for (int i = 0; i < 2000; ++i) chain += "TSRL" + Le16(static_cast<std::uint16_t>(6 * (2000 - i) - 6 + 3)) ;
    const std::vector<Case> cases = {
        {"image magics", "MFS\0"s},
        {"image magics with a small count", "MFS\0\x01\0\0\0"s},
        {"joined magics", "TSRL"},
        {"joined magics with empty entries", "TSRL\0\0\x03\0"s},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        std::string bytes;
        while (bytes.size() < (std::size_t{1} << 20)) bytes += row.unit;
        CountingSource source(Span(bytes));
        ASSERT_TRUE(FindFiles(source, [](const FoundFile&) {}));
        EXPECT_LT(source.read, 4 * source.Size());
    }
    std::string merging = chain + std::string(3, 'x') + '\0';
    for (int i = 0; i < 100000; ++i) merging += Le16(3) + "ab" + '\0';
    CountingSource source(Span(merging));
    ASSERT_TRUE(FindFiles(source, [](const FoundFile&) {}));
    EXPECT_LT(source.read, 4 * source.Size());
}

// A wrong offset lands on zeros: no image there, for every command; a file that holds one elsewhere
// says where, and --offset auto takes the only one.
TEST(VlxInfoFind, CommandsSayWhereTheImageLiesAndTakeItWithOffsetAuto) {
    TempDir dir;
    std::string image = Image();
    std::string code(8192, '\x90');
    dir.Write("GAME.BIN", code + image + std::string(20000, '\0'));
    dir.Write("TWO.BIN", code + image + image);
    std::string game = dir / "GAME.BIN";
    std::string two = dir / "TWO.BIN";
    std::string zeros = "no image here: four zero bytes and an entry count of 0; the file holds an image at offset 8192 "
                        "(--offset 8192 reads it)";
    ExpectStatusAndLine({
        {{"list", game, "--offset", "30000"}, 2, "vlxinfo: " + game + ": " + zeros},
        {{"list", game, "--offset", "$8000"}, 2, "vlxinfo: " + game + ": " + zeros},
        {{"check", game, "--offset", "30000"}, 2, "vlxinfo: " + game + ": " + zeros},
        {{"map", game, "--offset", "30000"}, 2, "vlxinfo: " + game + ": " + zeros},
        {{"cat", game, "A.BIN", "--offset", "30000"}, 2, "vlxinfo: " + game + ": " + zeros},
        {{"extract", game, dir / "out", "--offset", "30000"}, 2, "vlxinfo: " + game + ": " + zeros},
        {{"list", game}, 2,
         "vlxinfo: " + game + ": not a VLX image (magic 90 90 90 90); the file holds an image at offset 8192 (--offset 8192 reads it)"},
        {{"list", two}, 2,
         "vlxinfo: " + two + ": not a VLX image (magic 90 90 90 90); the file holds 2 images, at offsets 8192, 24576 (vlxinfo "
                             "find lists them)"},
        {{"levels", game}, 2,
         "vlxinfo: " + game + ": not a joined level file (it begins with 90 90 90 90, not 54 53 52 4C \"TSRL\"); the file holds "
                              "a joined level file at offset " + std::to_string(8192 + image.find("TSRL")) + " (--offset " +
             std::to_string(8192 + image.find("TSRL")) + " reads it)"},
        {{"list", game, "--offset", "auto"}, 0, "    1  A.BIN         00000030h      0:0030h    300         300"},
        {{"check", game, "--offset", "auto"}, 0, game + ": ok"},
        {{"levels", game, "--offset", "auto"}, 0, "    2       4         2     1        2  "},
        {{"diff", game, two, "--offset", "auto"}, 2,
         "vlxinfo: " + two + ": --offset auto: find sees 2 of them, at offsets 8192, 24576; --offset N takes one"},
        {{"diff", game, two, "--offset", "8192"}, 0, game + " (2 files, 16384 bytes) -> " + two + " (2 files, 16384 bytes): the same"},
        // A joined file inside a binary ends at its end marker, whatever bytes follow.
        {{"diff", game, two, "--offset", std::to_string(8192 + image.find("TSRL"))}, 0,
         game + " (2 levels) -> " + two + " (2 levels): the same"},
        {{"find", two}, 0, "      8192  00002000h   image          2       16384"},
        {{"find", dir / "none.bin"}, 2, "vlxinfo: " + dir / "none.bin" + ": No such file or directory"},
    });
    dir.Write("ZEROS.BIN", std::string(50000, '\0'));
    ToolRun none = RunInProcess({"find", dir / "ZEROS.BIN"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "    offset  hex         kind     entries      length\n" + dir / "ZEROS.BIN" +
                            ": 0 images, 0 joined level files in 50000 bytes\n");
}

}  // namespace
