// The shortest form of a rule's names and the directories of case-blind lookups, without files.
#include "rule_paths.h"

#include <gtest/gtest.h>

namespace {

using vlxinfo::FoldedPath;
using vlxinfo::SearchedDirectories;

// A ".." cancels the name before it, unless that name is a link, since the parent of a link's
// target may be another directory. In "../x/../../y" the second ".." removes x and the third has
// no name left to cancel, so "../../y" remains.
TEST(VlxInfoRulePaths, FoldsDotDotExceptAfterALink) {
    // With drives set, "C:" is a prefix that ".." cannot remove, so "C:a/../b" gives "C:b";
    // without it "c:x" is an ordinary name and "c:x/../y" gives "y".
    struct Case {
        std::string path;
        bool drives;
        std::string folded;
        std::vector<std::string> linked;
    };
    const Case cases[] = {
        {"assets/../build/levels/LEVELS.TSR", false, "build/levels/LEVELS.TSR", {}},
        {"assets/../assets/./A.BIN", false, "assets/A.BIN", {}},
        {"./a//b/", false, "a/b", {}},
        {"a/..", false, ".", {}},
        {"../x/../../y", false, "../../y", {}},
        {"/..//tmp/a/../b", false, "/tmp/b", {}},
        {"link/../x", false, "link/../x", {"link"}},
        {"a/link/../x", false, "a/link/../x", {"a/link"}},
        {"link/sub/../x", false, "link/x", {}},
        {"C:/a/../..", true, "C:/", {}},
        {"C:a/../b", true, "C:b", {}},
        {"c:x/../y", false, "y", {}},
        {"//server/share/a/../b", true, "//server/share/b", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        std::vector<std::string> linked;
        // Stands in for the disk: the test gets the path up to and including the name, so "a/link"
        // counts as a link but "link/sub" does not.
        auto isLink = [](const std::string& upTo) { return upTo.ends_with("link"); };
        EXPECT_EQ(FoldedPath(row.path, row.drives, isLink, linked), row.folded);
        EXPECT_EQ(linked, row.linked);
    }
}

// A directory is expected, in its resolved spelling, for each name whose case differs: text found
// as Text gives "data", then INTRO.TXT found as intro.txt gives "data/Text". A resolved path that
// does not match base plus written gives none.
TEST(VlxInfoRulePaths, TheDirectoriesWhereALookupTookAnotherCase) {
    struct Case {
        std::string base;
        std::string written;
        std::string resolved;
        std::vector<std::string> searched;
    };
    const Case cases[] = {
        {"", "INTRO.TXT", "intro.txt", {"."}},
        {"", "INTRO.TXT", "INTRO.TXT", {}},
        {"data/", "text\\INTRO.TXT", "data/Text/intro.txt", {"data", "data/Text"}},
        {"data/", "..\\gen\\TILES.CHR", "data/../gen/TILES.CHR", {}},
        {"data/", "/TMP/x", "/tmp/x", {"/"}},
        {"d/", "a\\b", "elsewhere/a/b", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.written);
        EXPECT_EQ(SearchedDirectories(row.base, row.written, row.resolved), row.searched);
    }
}

}  // namespace
