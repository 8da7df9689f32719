// The file checks that keep an input safe: one file under two names, and the mode an output takes.
#include <gtest/gtest.h>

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

}  // namespace
