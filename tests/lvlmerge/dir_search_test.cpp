// The directory search: the pattern match and the name order as pure functions, then the search over
// a real directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "current_dir.h"
#include "platform/dir_search.h"
#include "temp_dir.h"

namespace {

using vlxformat::ComesBefore;
using platform::DirectorySearch;
using vlxformat::MatchesPattern;
using platform::SearchNoMoreFiles;

// The pattern must take the whole name, so "a*b*c" matches "aXbYc" but not "aXbYcZ". A star may
// stand for nothing ("*.LEV" takes ".LEV"), while a question mark needs exactly one character.
TEST(MatchesPattern, TakesStarsAndQuestionMarksIgnoringCase) {
    struct Case {
        std::string pattern;
        std::string name;
        bool matches;
    };
    // Two rows are easy to break. "*.*" does not match "abc", because the dot is an ordinary
    // character that must be present. "\xE9*" does not match "\xC9x", because case is ignored for
    // ASCII letters only, not for Latin-1 ones.
    const Case cases[] = {
        {"*.LEV", "CASTLE.LEV", true},    {"*.LEV", "castle.lev", true},     {"*.LEV", "Castle.Lev", true},
        {"*.LEV", "castle.lev.bak", false}, {"*.LEV", "CASTLELEV", false},  {"*.LEV", ".LEV", true},
        {"*.LEV", "a.b.LEV", true},       {"*.APK", "x.apk", true},          {"*.APK", "x.apkx", false},
        {"?.LEV", "A.LEV", true},         {"?.LEV", "AB.LEV", false},        {"?.LEV", ".LEV", false},
        {"*", "", true},                  {"", "", true},                    {"", "a", false},
        {"a*b*c", "aXbYc", true},         {"a*b*c", "aXbYcZ", false},        {"**.lev", "a.lev", true},
        {"*lev", "a.LEV.lev", true},      {"*.*", "abc", false},             {"\xE9*", "\xC9x", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.pattern + " / " + row.name);
        EXPECT_EQ(MatchesPattern(row.pattern, row.name), row.matches);
    }
}

TEST(ComesBefore, FoldsLettersToUpperCaseAndBreaksTiesByTheBytes) {
    // Folding to lower case would swap "AB.LEV" and "A_B.LEV": "_" is 0x5F, above "B" (0x42) but
    // below "b" (0x62). "AB" precedes "AB.LEV" as its prefix, and "X.LEV" precedes "x.lev" only
    // through the tie-break.
    std::vector<std::string> names = {"b.lev", "\xC9.lev", "x.lev", "A_B.LEV", "C.lev",
                                      "X.LEV", "a2.LEV", "AB.LEV", "A.LEV", "AB"};
    std::ranges::sort(names, ComesBefore);
    // "_" lies above the upper-case letters, "." below the digits; a byte above 127 comes last.
    const std::vector<std::string> expected = {"A.LEV", "a2.LEV", "AB",    "AB.LEV", "A_B.LEV",
                                               "b.lev", "C.lev",  "X.LEV", "x.lev",  "\xC9.lev"};
    EXPECT_EQ(names, expected);
    // A sort predicate has to be false for equal names, or std::ranges::sort has undefined
    // behaviour.
    EXPECT_FALSE(ComesBefore("A.LEV", "A.LEV"));
}

// Drains one search of the current directory. The status that ended the loop goes out through
// endStatus, so a caller can tell a normal end from a failure.
std::vector<std::string> SearchAll(const std::string& pattern, int& endStatus) {
    std::vector<std::string> found;
    DirectorySearch search;
    int status = search.First(pattern);
    for (; status == 0; status = search.Next()) found.push_back(search.Name());
    endStatus = status;
    // Asking again after the end must keep giving the end status and an empty name, not the last
    // file found.
    EXPECT_EQ(search.Next(), SearchNoMoreFiles);
    EXPECT_EQ(search.Name(), "");
    return found;
}

TEST(DirectorySearch, GivesTheMatchingRegularFilesInNameOrder) {
    TempDir dir;
    // The pattern alone would accept ".hidden.lev"; it is the search that leaves it out.
    for (const char* name : {"b.lev", "A.LEV", "c.LeV", ".hidden.lev", "notes.txt", "Z.APK"}) dir.Write(name, "x");
    ASSERT_EQ(mkdir((dir / "dir.lev").c_str(), 0755), 0);
    // A link to a regular file counts as a file and is listed under the link's own name.
    ASSERT_EQ(symlink("b.lev", (dir / "link.lev").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "broken.lev").c_str()), 0);
    InDirectory inside(dir.Path());
    ASSERT_TRUE(inside.Entered());
    int status = 0;
    EXPECT_EQ(SearchAll("*.LEV", status), (std::vector<std::string>{"A.LEV", "b.lev", "c.LeV", "link.lev"}));
    EXPECT_EQ(status, SearchNoMoreFiles);
    EXPECT_EQ(SearchAll("*.apk", status), (std::vector<std::string>{"Z.APK"}));
    EXPECT_EQ(SearchAll("*.BIN", status), (std::vector<std::string>{}));
    EXPECT_EQ(status, SearchNoMoreFiles);
}

// A dangling link is no file; a name that cannot be looked at for another reason (here a link that
// leads back to itself, ELOOP: code 3) fails the search rather than passing for no file.
TEST(DirectorySearch, ANameThatCannotBeLookedAtFailsTheSearch) {
    TempDir dir;
    dir.Write("A.LEV", "a");
    dir.Write("Z.APK", "z");
    ASSERT_EQ(symlink("LOOP.LEV", (dir / "LOOP.LEV").c_str()), 0);
    InDirectory inside(dir.Path());
    ASSERT_TRUE(inside.Entered());
    DirectorySearch search;
    // "A.LEV" sorts before "LOOP.LEV" and is readable, yet First already fails: the bad name is
    // met before any result is handed out.
    EXPECT_EQ(search.First("*.LEV"), 3);
    EXPECT_EQ(search.Name(), "");
    EXPECT_EQ(search.Next(), SearchNoMoreFiles);
    // Only a name of the pattern is looked at.
    ASSERT_EQ(search.First("*.APK"), 0);
    // The same object is usable again after a failed search.
    EXPECT_EQ(search.Name(), "Z.APK");
}

TEST(DirectorySearch, ANewFirstRequestStartsOver) {
    TempDir dir;
    dir.Write("ONE.LEV", "1");
    InDirectory inside(dir.Path());
    DirectorySearch search;
    ASSERT_EQ(search.First("*.LEV"), 0);
    EXPECT_EQ(search.Name(), "ONE.LEV");
    EXPECT_EQ(search.Next(), SearchNoMoreFiles);
    // Created after the first listing has ended, so only a First that reads the directory again
    // can find it.
    WriteFileBytes("TWO.LEV", "2");
    ASSERT_EQ(search.First("*.LEV"), 0);
    EXPECT_EQ(search.Name(), "ONE.LEV");
    ASSERT_EQ(search.Next(), 0);
    EXPECT_EQ(search.Name(), "TWO.LEV");
}

}  // namespace
