// Packed names, their order, and the layout as a function of the file sizes.
#include <gtest/gtest.h>

#include "build_list.h"
#include "image_layout.h"
#include "layout.h"
#include "name_order.h"

using namespace vlxbuild;
using namespace vlxformat;

namespace {

std::string NameText(const PackedName& name) { return {name.begin(), name.end()}; }

TEST(PackedName, HoldsTheUpperCaseBaseNameAndExtensionFilledWithSpaces) {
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

PackedName Name(const char* path) { return MakePackedName(path); }

TEST(NameOrder, ComparesTheNamesBytesAsUnsignedValues) {
    EXPECT_LT(ComparePackedNames(Name("A.BIN"), Name("AB.BIN")), 0);
    EXPECT_LT(ComparePackedNames(Name("README"), Name("README.TXT")), 0);
    EXPECT_LT(ComparePackedNames(Name("Z.BIN"), Name("\x80.BIN")), 0);
    EXPECT_EQ(ComparePackedNames(Name("x\\a.bin"), Name("A.BIN")), 0);
    EXPECT_EQ(ComparePackedNames(Name("B"), Name("A")), 'B' - 'A');
}

std::vector<std::string> ChainPaths(const BuildList& list) {
    std::vector<std::string> paths;
    for (const BuildEntry* entry = list.firstEntry; entry != nullptr; entry = entry->nextEntry) {
        paths.push_back(entry->listedPath);
    }
    return paths;
}

void Add(BuildList& list, const char* path) {
    BuildEntry& entry = AppendEntry(list);
    entry.listedPath = path;
    entry.packedName = MakePackedName(path);
}

TEST(NameOrder, SortsStablyAndRelinksTheChain) {
    BuildList list;
    for (const char* path : {"one\\B.BIN", "Z", "two\\b.bin", "A.BIN", "AB.BIN", "README.TXT", "README"}) Add(list, path);
    SortByName(list);
    EXPECT_EQ(ChainPaths(list), (std::vector<std::string>{"A.BIN", "AB.BIN", "one\\B.BIN", "two\\b.bin", "README",
                                                          "README.TXT", "Z"}));
    EXPECT_EQ(list.lastEntry->listedPath, "Z");

    // Two names, each listed 100 times from other directories: every copy keeps its list order.
    BuildList many;
    std::vector<std::string> others, sames;
    for (int i = 0; i < 200; ++i) {
        std::string path = std::string(i % 3 == 0 ? "z\\" : "a\\") + std::to_string(i) + (i % 2 ? "\\SAME.BIN" : "\\OTHER.BIN");
        Add(many, path.c_str());
        (i % 2 ? sames : others).push_back(path);
    }
    SortByName(many);
    others.insert(others.end(), sames.begin(), sames.end());
    EXPECT_EQ(ChainPaths(many), others);

    BuildList empty;
    SortByName(empty);
    EXPECT_EQ(empty.firstEntry, nullptr);
    EXPECT_EQ(empty.lastEntry, nullptr);
}

struct LayoutCase {
    const char* name;
    std::vector<std::int64_t> sizes;
    std::vector<std::int64_t> offsets;
};

TEST(Layout, StepsBy16AndKeepsFilesInsideTheirBank) {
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
        for (std::int64_t size : row.sizes) offsets.push_back(cursor.Place(size));
        EXPECT_EQ(offsets, row.offsets);
    }
}

TEST(Layout, PrintsOffsetsInUpperCaseHexAndFullSizesInDecimal) {
    EXPECT_EQ(OffsetLine(32, "art\\a.bin", 100), "- Offset 00000020h: art\\a.bin (100 bytes)");
    EXPECT_EQ(OffsetLine(0x7FFFFFF0, "x", 65536), "- Offset 7FFFFFF0h: x (65536 bytes)");
}

}  // namespace
