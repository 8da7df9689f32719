// The image format: packed names and their order, the layout as a function of the file sizes, and
// the directory's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_format.h"
#include "image_layout.h"
#include "packed_name.h"

using namespace vlxformat;

namespace {

// Pins the image format down with tables of literal results. Names are packed into 12 bytes, 8 for
// the base and 4 for the extension with its dot, and are then trimmed or compared in that form.
// The layout cases pass their sizes through one cursor, so each offset depends on the files before
// it. The last test fixes the bytes of an 18-byte directory entry and reads them back.
std::string NameText(const PackedName& name) { return {name.begin(), name.end()}; }

TEST(PackedName, HoldsTheUpperCaseBaseNameAndExtensionFilledWithSpaces) {
    // A backslash or a drive colon ends the directory part, but a forward slash does not. The
    // first dot splits the name, so "sub/dir.x/file.dat" gives the base "SUB/DIR" and the
    // extension ".X/F". Bytes outside ASCII stay unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"art\\WORLD.BIN", "WORLD   .BIN"}, {"Map01.Lev", "MAP01   .LEV"},  {"longfilename.text", "LONGFILE.TEX"},
        {"a.b.c", "A       .B.C"},          {"readme", "README      "},    {"file.", "FILE    .   "},
        {"C:FOO.BIN", "FOO     .BIN"},      {"sub/dir.x/file.dat", "SUB/DIR .X/F"}, {"\xe9t\xe9.z", "\xe9T\xe9     .Z  "},
    };
    for (auto [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(NameText(MakePackedName(path)), expected);
    }
}

TEST(PackedName, TrimsToTheNameAListLineGives) {
    const std::pair<PackedName, const char*> cases[] = {
        {MakePackedName("art\\tiles.chr"), "TILES.CHR"}, {MakePackedName("readme"), "README"},
        {MakePackedName("file."), "FILE."}, {MakePackedName("a.b.c"), "A.B.C"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(TrimmedName(name), std::string(expected));
    PackedName spaces;
    spaces.fill(' ');
    EXPECT_EQ(TrimmedName(spaces), "");
}

PackedName Name(const char* path) { return MakePackedName(path); }

TEST(NameOrder, ComparesTheNamesBytesAsUnsignedValues) {
    EXPECT_LT(ComparePackedNames(Name("A.BIN"), Name("AB.BIN")), 0);
    // The ninth byte decides: the space that fills "README" (0x20) is below the dot (0x2E).
    EXPECT_LT(ComparePackedNames(Name("README"), Name("README.TXT")), 0);
    // As unsigned bytes 0x80 is 128 and follows 'Z' (90); as signed ones it would be negative and
    // come first.
    EXPECT_LT(ComparePackedNames(Name("Z.BIN"), Name("\x80.BIN")), 0);
    EXPECT_EQ(ComparePackedNames(Name("x\\a.bin"), Name("A.BIN")), 0);
    // Fixes the exact difference of the bytes, 1 here, and not just its sign.
    EXPECT_EQ(ComparePackedNames(Name("B"), Name("A")), 'B' - 'A');
}

struct LayoutCase {
    const char* name;
    std::vector<std::int64_t> sizes;
    std::vector<std::int64_t> offsets;
};

TEST(Layout, StepsBy16AndKeepsFilesInsideTheirBank) {
    // The header takes 8 + 18 bytes per file, and the cursor goes on to the next multiple of 16
    // strictly above the last end. With 16337 bytes, a file at 48 would end at 16385, past the
    // bank, so it moves to 16384; it ends at 32721, and the next file starts at 32736.
    const LayoutCase cases[] = {
        {"one entry after a 26-byte header", {100}, {32}},
        {"a header of 80 bytes still steps to 96", {1, 1, 1, 1}, {96, 112, 128, 144}},
        {"two files of 10 bytes", {10, 10}, {48, 64}},
        {"an empty file keeps the cursor, the next steps a full 16", {0, 5}, {48, 64}},
        {"ending exactly at the bank end stays", {16336, 1}, {48, 16384 + 16}},
        {"one byte more moves to the next bank", {16337, 1}, {16384, 32736}},
        {"larger than a bank skips the bank the step reached", {16330, 20000}, {48, 32768}},
        {"a bank-sized file that the step put on a bank start stays", {16330, 16384}, {48, 16384}},
        {"a bank-sized file off a bank start moves", {16336, 16384}, {48, 32768}},
        {"a 65536-byte file has data size 0", {65536, 1}, {48, 65600}},
        {"two entries of 16330 and 0 bytes end on the bank", {16330, 0}, {48, 16384}},
    };
    for (const LayoutCase& row : cases) {
        SCOPED_TRACE(row.name);
        LayoutCursor cursor(static_cast<std::int32_t>(row.sizes.size()));
        std::vector<std::int64_t> offsets;
        // Place moves the cursor on, so the sizes must be passed in file order.
        for (std::int64_t size : row.sizes) offsets.push_back(cursor.Place(size));
        EXPECT_EQ(offsets, row.offsets);
    }
}

TEST(ImageFormat, WritesEveryFieldLittleEndianAtItsPlace) {
    const EntryFields fields{MakePackedName("a.bin"), -16, 0xBEEF};
    const DirectoryRecord record = EncodeEntry(fields);
    const std::string bytes(record.begin(), record.end());
    // The offset -16 is 0xFFFFFFF0, stored as F0 FF FF FF. No byte is zero, so the literals are
    // appended in full.
    EXPECT_EQ(bytes, std::string("A       .BIN") + "\xF0\xFF\xFF\xFF" + "\xEF\xBE");
    const EntryFields back = DecodeEntry(record.data());
    EXPECT_EQ(back.name, fields.name);
    EXPECT_EQ(back.offset, -16);
    EXPECT_EQ(back.storedSize, 0xBEEF);
    const std::uint8_t header[] = {'M', 'F', 'S', 0, 0x01, 0x02, 0x00, 0x80};
    // The count is read from bytes 4 to 7, lowest first; its top bit is set, so the result is
    // negative.
    EXPECT_EQ(DecodeCount(header), static_cast<std::int32_t>(0x80000201u));
    EXPECT_EQ(HeaderSize(3), 8 + 18 * 3);
    // Lengths round up to whole banks: 0 stays 0, and one byte past a bank takes two.
    for (auto [end, padded] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {1, BankSize}, {BankSize, BankSize}, {BankSize + 1, 2 * BankSize}}) {
        EXPECT_EQ(PaddedLength(end), padded) << end;
    }
}

}  // namespace
