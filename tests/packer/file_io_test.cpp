// The file checks that keep an input safe: one file under two names, the mode an output takes, and an
// existing output kept where the form asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "own_files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ApackFiles, TellsOneFileUnderTwoNames) {
    TempDir dir;
    dir.Write("level.lev", "#####");
    dir.Write("other.lev", "#####");
    fs::create_directory(dir / "sub");
    std::string level = dir / "level.lev";
    // Where the file system ignores case (Windows), another case of the name is the same file.
    bool foldsCase = fs::exists(dir / "LEVEL.LEV");
    struct Case {
        std::string second;
        bool same;
    } cases[] = {
        {level, true},
        {dir / "./level.lev", true},
        {dir / "sub/../level.lev", true},
        {dir / "LEVEL.LEV", foldsCase},
        {dir / "other.lev", false},
        {dir / "missing.lev", false},
        {dir / "sub", false},
        {"-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(support::SameRegularFile(level, c.second), c.same);
        EXPECT_EQ(support::SameRegularFile(c.second, level), c.same);
    }
}

TEST(ApackFiles, GivesAnOutputThePermissionsOfItsInput) {
    TempDir dir;
    dir.Write("in.lev", "#####");
    fs::permissions(dir / "in.lev", fs::perms::owner_read);
    std::optional<fs::perms> mode = support::PermissionsOf(dir / "in.lev");
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(*mode & fs::perms::owner_write, fs::perms::none);
    EXPECT_FALSE(support::PermissionsOf("-").has_value());
    EXPECT_FALSE(support::PermissionsOf(dir.Path()).has_value());
    // The output keeps write permission for its owner, so that the next run can replace it.
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    for (int run = 0; run < 2; ++run) {
        support::ReplacedFile out("apack");
        ASSERT_TRUE(out.Open(dir / "out.apk", *mode | fs::perms::owner_write) && out.Write(bytes) && out.Commit())
            << out.Failure();
        fs::perms written = fs::status(dir / "out.apk").permissions();
        EXPECT_NE(written & fs::perms::owner_write, fs::perms::none);
    }
    fs::permissions(dir / "in.lev", fs::perms::owner_all);
}

// Existing::Keep refuses a name something has (a file, a link, a dangling one too) at the open, writes
// in place a stream such as the null device, and refuses at the commit a name taken meanwhile: the
// file that took it stays as it was, and no new file is left beside it.
TEST(ApackFiles, KeepsAnExistingOutput) {
    TempDir dir;
    dir.Write("taken", "old");
    std::vector<std::string> kept = {"taken"};
#ifndef _WIN32
    fs::create_symlink("missing", dir / "dangling");
    kept.push_back("dangling");
#endif
    const char* nullDevice = fs::exists("/dev/null") ? "/dev/null" : "NUL";
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    for (const std::string& name : kept) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(support::KeptName(dir / name));
        support::ReplacedFile out("apack");
        EXPECT_FALSE(out.Open(dir / name, std::nullopt, support::Existing::Keep));
        EXPECT_TRUE(out.Kept());
    }
    EXPECT_FALSE(support::KeptName(nullDevice));
    support::ReplacedFile null("apack");
    EXPECT_TRUE(null.Open(nullDevice, std::nullopt, support::Existing::Keep) && null.Write(bytes) && null.Commit())
        << null.Failure();

    support::ReplacedFile late("apack");
    ASSERT_TRUE(late.Open(dir / "new", std::nullopt, support::Existing::Keep) && late.Write(bytes)) << late.Failure();
    dir.Write("new", "meanwhile");
    EXPECT_FALSE(late.Commit());
    EXPECT_TRUE(late.Kept());
    EXPECT_EQ(dir.Read("new"), "meanwhile");

    support::ReplacedFile fresh("apack");
    ASSERT_TRUE(fresh.Open(dir / "fresh", std::nullopt, support::Existing::Keep) && fresh.Write(bytes) && fresh.Commit())
        << fresh.Failure();
    EXPECT_EQ(dir.Read("fresh"), "\x01\x02\x03");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::vector<std::string> expected = {"fresh", "new"};
    expected.insert(expected.end(), kept.begin(), kept.end());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(dir.Read("taken"), "old");
}

}  // namespace
