// The level pack splitter under Windows' own name rules: a level file that reaches the pack (in any
// letter case, by a hard link, or once Windows drops a trailing dot of the pack's word) is refused
// before anything is truncated, and an existing level file is replaced under its own name.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"
#include "windows_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(LvlCarveNames, ALevelFileThatReachesThePackIsRefusedBeforeItIsTruncated) {
    const std::string pack = CrLf({"; One", "#1", "", "#2", "", "#3"});
    struct Case {
        const char* name;
        std::string packName;
        std::string hardLink;  // a second name of the pack, if not empty
        std::string packWord;
        std::string refused;
        std::map<std::string, std::string> levels;  // the level files written before
    };
    const Case cases[] = {
        {"the pack named like a level file in other letter case", "00000002.LEV", "", "00000002.LEV",
         "00000002.lev", {{"00000001.lev", CrLf({"; One", "#1"})}}},
        {"the pack's word with a trailing dot", "00000001.lev", "", "00000001.lev.", "00000001.lev", {}},
        {"a hard link of the pack named like a level file", "pack.txt", "00000003.LEV", "pack.txt", "00000003.lev",
         {{"00000001.lev", CrLf({"; One", "#1"})}, {"00000002.lev", CrLf({"#2"})}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write(row.packName, pack);
        if (!row.hardLink.empty()) {
            ASSERT_TRUE(CreateHardLinkW(fs::path(dir / row.hardLink).wstring().c_str(), fs::path(dir / row.packName).wstring().c_str(),
                                        nullptr));
        }
        RunResult run = RunTool("lvlcarve", {row.packWord}, dir.Path());
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.output, CrLf({"Error: \"" + row.refused + "\" is the level pack itself."}));
        std::map<std::string, std::string> files = Files(dir);
        EXPECT_EQ(files[row.packName], pack);
        files.erase(row.packName);
        files.erase(row.hardLink);
        EXPECT_EQ(files, row.levels);
    }
}

TEST(LvlCarveNames, AnExistingLevelFileIsReplacedUnderItsOwnName) {
    TempDir dir;
    dir.Write("pack.txt", CrLf({"#1", "", "#2"}));
    dir.Write("00000001.LEV", std::string(500, 'x'));
    dir.Write("00000002.lev", std::string(500, 'y'));
    RunResult run = RunTool("lvlcarve", {"pack.txt"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    std::map<std::string, std::string> files = {
        {"pack.txt", CrLf({"#1", "", "#2"})}, {"00000001.LEV", CrLf({"#1"})}, {"00000002.lev", CrLf({"#2"})}};
    EXPECT_EQ(Files(dir), files);
}

}  // namespace
