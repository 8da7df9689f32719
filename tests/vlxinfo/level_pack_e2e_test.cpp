// levels --pack end to end: a pack carved by lvlcarve and joined by lvlmerge comes back as a pack
// that lvlcarve carves into the same level files, whatever forms its titles took; a level no pack
// gives back is refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace std::string_literals;
using namespace vlxinfo_test;
namespace fs = std::filesystem;

// The bytes of every file of the directory, in name order.
std::vector<std::string> Contents(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> contents;
    for (const std::string& name : names) contents.push_back(name + ":\n" + ReadFileBytes(dir + "/" + name));
    return contents;
}

// Carves pack into carve/, joins it into J.TSR, writes J.TSR back with levels --pack and carves that
// into again/: again/ holds exactly the level files levels DIR takes out of J.TSR, and they are the
// first carve's, in order (a level lvlcarve found too big leaves no gap in a joined file's numbers).
void ExpectRoundTrip(const std::string& pack) {
    TempDir dir;
    fs::create_directories(dir / "carve");
    fs::create_directories(dir / "again");
    dir.Write("carve/PACK.TXT", pack);
    ASSERT_EQ(RunTool("lvlcarve", {"PACK.TXT"}, dir / "carve").status, 0);
    fs::remove(dir / "carve/PACK.TXT");
    std::vector<std::string> carved;
    for (const auto& entry : fs::directory_iterator(dir / "carve")) carved.push_back(entry.path());
    std::sort(carved.begin(), carved.end());
    fs::copy_file(ToolPath("apack"), dir / "carve/APACK.EXE");
    ASSERT_EQ(RunTool("lvlmerge", {"../J.TSR"}, dir / "carve").status, 0);

    ToolRun written = RunInProcess({"levels", dir / "J.TSR", "--pack", dir / "again/PACK.TXT"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, std::to_string(carved.size()) + (carved.size() == 1 ? " level" : " levels") + " written to " +
                               dir / "again/PACK.TXT" + " as a level pack\n");
    ToolRun toOutput = RunInProcess({"levels", dir / "J.TSR", "--pack", "-"});
    EXPECT_EQ(toOutput.status, 0);
    EXPECT_EQ(toOutput.out, dir.Read("again/PACK.TXT"));
    ASSERT_EQ(RunTool("lvlcarve", {"PACK.TXT"}, dir / "again").status, 0);
    fs::remove(dir / "again/PACK.TXT");
    ASSERT_EQ(RunInProcess({"levels", dir / "J.TSR", dir / "taken"}).status, 0);
    EXPECT_EQ(Contents(dir / "again"), Contents(dir / "taken"));
    std::vector<std::string> again;
    for (const auto& entry : fs::directory_iterator(dir / "again")) again.push_back(ReadFileBytes(entry.path()));
    std::sort(again.begin(), again.end());
    ASSERT_EQ(again.size(), carved.size());
    std::vector<std::string> first;
    for (const std::string& path : carved) first.push_back(ReadFileBytes(path));
    std::vector<std::string> sortedFirst = first;
    std::sort(sortedFirst.begin(), sortedFirst.end());
    EXPECT_EQ(again, sortedFirst);
}

TEST(VlxInfoLevelPack, TheExamplePackComesBackAsTheSameLevelFiles) {
    ExpectRoundTrip(ReadFileBytes(SUITE_SOURCE_DIR "/examples/levels.txt"));
}

TEST(VlxInfoLevelPack, EveryTitleFormComesBackAsTheSameLevelFiles) {
    const std::string rows = "#####\r\n#@$.#\r\n#####\r\n";
    struct Case {
        const char* what;
        std::string pack;
    } cases[] = {
        {"no title", rows},
        {"; and a space", "; Title\r\n" + rows},
        {"; without a space", ";Title\r\n" + rows},
        {"; with tabs and spaces before it", ";\t  Title\r\n" + rows},
        {"apostrophes", "'Title'\r\n" + rows},
        {"an apostrophe and any closing character", "' Title!\r\n" + rows},
        {"an apostrophe alone", "'\r\n" + rows},
        {"; alone", ";\r\n" + rows},
        {"trailing spaces trimmed", "; Title   \r\n" + rows},
        {"a tab inside and at the end", "; A\tB\t\r\n" + rows},
        {"the last of two title lines", "; First\r\n; Second\r\n" + rows},
        {"the longest title, 254 characters", ";" + std::string(254, 'T') + "\r\n" + rows},
        {"a title line cut at 255 characters", "; " + std::string(300, 'T') + "\r\n" + rows},
        {"titles between levels", "; A\r\n" + rows + "; B\r\n" + rows + "\r\n\r\n'C'\r\n" + rows},
        {"a too big level between", [&]() {
             std::string pack = "; A\r\n" + rows + "\r\n";
             for (int row = 0; row < 19; ++row) pack += "####\r\n";
             return pack + "; C\r\n" + rows;
         }()},
        {"LF and CR line ends, rows of 255 and a cut one",
         "; LF\n#\n\r; CR\r" + std::string(255, '#') + "\r" + std::string(300, '.') + "\r"},
        {"eighteen rows, leading spaces and tabs", []() {
             std::string pack = "; Big\r\n";
             for (int row = 0; row < 18; ++row) pack += " \t#" + std::to_string(row) + "\r\n";
             return pack;
         }()},
        {"a Ctrl-Z ends the pack", "; A\r\n" + rows + "\x1a; B\r\n" + rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(c.pack);
    }
}

// A level lvlcarve never writes is refused, naming it, with status 2, and nothing is written; so is
// a cut joined file, whose lost levels a pack would not hold.
TEST(VlxInfoLevelPack, RefusesALevelNoPackGivesBackAndWritesNothing) {
    TempDir dir;
    fs::create_directories(dir / "levels");
    dir.Write("levels/00000001.lev", "; Good\r\n#\r\n");
    dir.Write("levels/00000002.lev", ";NoSpace\r\n#\r\n");
    fs::copy_file(ToolPath("apack"), dir / "levels/APACK.EXE");
    ASSERT_EQ(RunTool("lvlmerge", {"../J.TSR"}, dir / "levels").status, 0);
    dir.Write("PACK.TXT", "old");
    ToolRun refused = RunInProcess({"levels", dir / "J.TSR", "--pack", dir / "PACK.TXT"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "vlxinfo: " + dir / "J.TSR" +
                               ": level 2 cannot be written as a level pack: lvlcarve writes no level file of these "
                               "bytes, so no level pack gives them back\n");
    EXPECT_EQ(dir.Read("PACK.TXT"), "old");
    ToolRun toOutput = RunInProcess({"levels", dir / "J.TSR", "--pack", "-"});
    EXPECT_EQ(toOutput.status, 2);
    EXPECT_EQ(toOutput.out, "");

    fs::remove(dir / "levels/00000002.lev");
    fs::remove(dir / "levels/00000002.APK");
    ASSERT_EQ(RunTool("lvlmerge", {"../GOOD.TSR"}, dir / "levels").status, 0);
    std::string good = dir.Read("GOOD.TSR");
    dir.Write("CUT.TSR", good.substr(0, good.size() - 4));
    ToolRun cut = RunInProcess({"levels", dir / "CUT.TSR", "--pack", dir / "PACK.TXT"});
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(Lines(cut.err).size(), 1u) << cut.err;
    EXPECT_EQ(dir.Read("PACK.TXT"), "old");

    ToolRun overItself = RunInProcess({"levels", dir / "GOOD.TSR", "--pack", dir / "GOOD.TSR"});
    EXPECT_EQ(overItself.status, 2);
    EXPECT_EQ(dir.Read("GOOD.TSR"), good);
    ToolRun usage = RunInProcess({"levels", dir / "J.TSR", dir / "out", "--pack", dir / "PACK.TXT"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
