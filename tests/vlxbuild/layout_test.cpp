// The build list in name order, and the offset lines of the plan.
#include <gtest/gtest.h>

#include "build_list.h"
#include "layout.h"
#include "name_order.h"

using namespace vlxbuild;

namespace {


// Gives the paths in the order the entries now stand, so one comparison shows the result of a
// sort.
std::vector<std::string> ListedPaths(const BuildList& list) {
    std::vector<std::string> paths;
    for (const BuildEntry& entry : list.entries) paths.push_back(entry.listedPath);
    return paths;
}

// The packed name is made from the path by MakePackedName; the listed path stays as written and
// later tells two entries of one name apart.
void Add(BuildList& list, const char* path) {
    BuildEntry& entry = AppendEntry(list);
    entry.listedPath = path;
    entry.packedName = vlxformat::MakePackedName(path);
}

TEST(NameOrder, SortsStably) {
    BuildList list;
    for (const char* path : {"one\\B.BIN", "Z", "two\\b.bin", "A.BIN", "AB.BIN", "README.TXT", "README"}) Add(list, path);
    vlxformat::SortByName(list.entries);
    EXPECT_EQ(ListedPaths(list), (std::vector<std::string>{"A.BIN", "AB.BIN", "one\\B.BIN", "two\\b.bin", "README",
                                                          "README.TXT", "Z"}));

    // Two names, each listed 100 times from other directories: every copy keeps its list order.
    BuildList many;
    std::vector<std::string> others, sames;
    for (int i = 0; i < 200; ++i) {
        // Every third path begins with z, the others with a, so a sort by whole path would break
        // the list order: z\0\OTHER.BIN must stay ahead of a\2\OTHER.BIN.
        std::string path = std::string(i % 3 == 0 ? "z\\" : "a\\") + std::to_string(i) + (i % 2 ? "\\SAME.BIN" : "\\OTHER.BIN");
        Add(many, path.c_str());
        (i % 2 ? sames : others).push_back(path);
    }
    vlxformat::SortByName(many.entries);
    others.insert(others.end(), sames.begin(), sames.end());
    EXPECT_EQ(ListedPaths(many), others);

    BuildList empty;
    vlxformat::SortByName(empty.entries);
    EXPECT_TRUE(empty.entries.empty());
}


TEST(Layout, PrintsOffsetsInUpperCaseHexAndFullSizesInDecimal) {
    EXPECT_EQ(OffsetLine(32, "art\\a.bin", 100), "- Offset 00000020h: art\\a.bin (100 bytes)");
    // 65536 is one more than a 16-bit size word can hold, so the line must be given the size
    // whole.
    EXPECT_EQ(OffsetLine(0x7FFFFFF0, "x", 65536), "- Offset 7FFFFFF0h: x (65536 bytes)");
}

}  // namespace
