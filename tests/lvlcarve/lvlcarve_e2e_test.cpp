// The level pack splitter run for real in a scratch directory: console bytes, exit status and the
// level files it leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Runs the built lvlcarve tool on a pack in a scratch directory and compares console bytes, exit
// status and the set of level files with what is expected. Tests write the pack and any obstacles
// first, start the tool with that directory as its working place, then collect the results through
// LevelFiles. Comparing whole maps makes a surplus file fail as surely as a missing one. Failures
// come in two forms: a plain message when a level file is the pack itself, and a runtime error
// line whose code is also the exit status.
const std::string PackName = "pack.txt";

// Every file of the directory but the pack, by name, with its bytes.
std::map<std::string, std::string> LevelFiles(const TempDir& dir) {
    // The map sorts by name, so the unspecified order of a directory listing does not matter.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = entry.path().filename().string();
        // is_regular_file follows symbolic links, so a link to a level file is listed under its
        // own name with the bytes of its target. Subdirectories are left out.
        if (name != PackName && entry.is_regular_file()) files[name] = dir.Read(name);
    }
    return files;
}

// Puts the end after the last line too. A line that already carries an end therefore gains an
// empty line: nine times "#\r\n" with "\r\n" makes nine one-row levels.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The fixed text takes 14 characters and the code 3, which makes the 17 compared first. The 13
// characters up to position 30 vary and are not compared; full stop, carriage return and line feed
// complete the 33. The code must therefore have three digits.
bool IsReportLine(const std::string& text, const std::string& code) {
    return text.size() == 33 && text.substr(0, 17) == "Runtime error " + code && text.substr(30) == ".\r\n";
}

TEST(LvlCarve, SplitsPacksIntoNumberedLevelFiles) {
    // Serves as pack text and as expected file content alike, since these rows have nothing to
    // trim and already end in carriage return and line feed.
    const std::string eighteenRows = Lines(std::vector<std::string>(18, "#  #"), "\r\n");
    const std::string nineteenRows = Lines(std::vector<std::string>(19, "#"), "\r\n");
    struct Case {
        const char* name;
        std::string pack;
        std::string output;
        std::map<std::string, std::string> files;
    };
    // In the first case both kinds of title are written in the semicolon form. The lone quote and
    // the semicolon followed by tabs are titles with empty text: they still split the rows around
    // them, but their level files start directly with a row.
    const Case cases[] = {
        {"titles of both kinds, tabs and spaces",
         CrLf({";   First", "#####  ", "#@$.#", "#####", "   ", "'Second'", "\t#", "  ##  ", "", "'", "  #",
               ";\t\t", "#"}),
         "",
         {{"00000001.lev", CrLf({"; First", "#####", "#@$.#", "#####"})},
          {"00000002.lev", CrLf({"; Second", "\t#", "  ##"})},
          {"00000003.lev", CrLf({"  #"})},
          {"00000004.lev", CrLf({"#"})}}},
        {"18 rows are written, 19 are too big and keep their number",
         eighteenRows + "\r\n" + nineteenRows + "\r\n; Third\r\n#3\r\n",
         CrLf({"Level 2 is too big"}),
         {{"00000001.lev", eighteenRows}, {"00000003.lev", CrLf({"; Third", "#3"})}}},
        {"a too-big tenth level is reported without fill",
         Lines(std::vector<std::string>(9, "#\r\n"), "\r\n") + nineteenRows,
         CrLf({"Level 10 is too big"}),
         {{"00000001.lev", "#\r\n"}, {"00000002.lev", "#\r\n"}, {"00000003.lev", "#\r\n"},
          {"00000004.lev", "#\r\n"}, {"00000005.lev", "#\r\n"}, {"00000006.lev", "#\r\n"},
          {"00000007.lev", "#\r\n"}, {"00000008.lev", "#\r\n"}, {"00000009.lev", "#\r\n"}}},
        {"an empty pack", "", "", {}},
        {"a pack of titles and empty lines only", CrLf({"; one", "", "'two'", "    ", ";"}), "", {}},
        {"no line end after the last row", "; End\r\n#\r\n##", "", {{"00000001.lev", CrLf({"; End", "#", "##"})}}},
        {"line feeds alone end lines", "; Unix\n#\n##\n\n#3\n", "",
         {{"00000001.lev", CrLf({"; Unix", "#", "##"})}, {"00000002.lev", CrLf({"#3"})}}},
        {"carriage returns alone end lines", "#\r#\r\r#\r", "",
         {{"00000001.lev", CrLf({"#", "#"})}, {"00000002.lev", CrLf({"#"})}}},
        {"nothing after a Ctrl-Z is read", "#\r\n\x1A#\r\n", "", {{"00000001.lev", CrLf({"#"})}}},
        {"a row longer than a short text keeps 255 characters", std::string(300, '#') + "\r\n", "",
         {{"00000001.lev", std::string(255, '#') + "\r\n"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write(PackName, row.pack);
        // The second word shows that arguments after the pack name have no effect.
        RunResult run = RunTool("lvlcarve", {PackName, "ignored"}, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(LevelFiles(dir), row.files);
    }
}

// An existing file is rewritten in place: it keeps its own name and letter case, and a symbolic
// link is followed, not replaced.
TEST(LvlCarve, ReplacesAnExistingLevelFile) {
    struct Case {
        const char* name;
        std::string existing;  // the file there before the run, 500 bytes long
        std::string linkName;  // a symbolic link to it, if not empty
    };
    const Case cases[] = {
        {"named exactly", "00000001.lev", ""},
        {"named in other letter case, which it keeps", "00000001.LEV", ""},
        {"reached through a symbolic link", "older.txt", "00000001.lev"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write(PackName, CrLf({"#"}));
        // Far longer than the three bytes of the new level, so old content left behind the new end
        // would be seen.
        dir.Write(row.existing, std::string(500, 'x'));
        if (!row.linkName.empty()) {
            ASSERT_EQ(symlink(row.existing.c_str(), (dir / row.linkName).c_str()), 0);
        }
        EXPECT_EQ(RunTool("lvlcarve", {PackName}, dir.Path()).status, 0);
        // One entry under the existing name also proves that no second file in the tool's own
        // letter case appeared beside it.
        std::map<std::string, std::string> files = {{row.existing, "#\r\n"}};
        if (!row.linkName.empty()) {
            // Link and target both show up in the listing, with the same new bytes.
            files[row.linkName] = "#\r\n";
            EXPECT_TRUE(std::filesystem::is_symlink(dir / row.linkName));
        }
        EXPECT_EQ(LevelFiles(dir), files);
    }
}

// The splitter must notice that a level file it is about to write is the pack it is reading, by
// whatever name or link it gets there, and stop with the pack unchanged. Levels finished before
// that point stay on disk.
TEST(LvlCarve, StopsBeforeALevelFileThatIsThePack) {
    // Holds four levels: "#1" with a title, one of 19 rows, "#3" and "#4". The nested Lines text
    // already ends its last row, so the end added by CrLf becomes the empty line that finishes
    // level 2.
    const std::string pack = CrLf({"; One", "#1", "", Lines(std::vector<std::string>(19, "#"), "\r\n"), "#3", "",
                                   "#4"});
    enum class Link { None, Hard, Symbolic };
    struct Case {
        const char* name;
        // May lie in the "packs" subdirectory, which keeps the pack itself out of the level
        // directory so that only the link collides.
        std::string packPath;  // where the pack is written
        Link link;
        std::string linkName;  // a link to it in the level directory
        std::string packWord;
        std::string output;
        std::map<std::string, std::string> levels;  // the level files left
        bool readOnly = false;  // the pack may not be written (by a user other than root)
    };
    // The message shows the name the splitter makes, in small letters, even where the directory
    // holds it as "00000003.LEV". Level 2 is reported first because it comes before the collision.
    const std::string refusedThird = CrLf({"Level 2 is too big", "Error: \"00000003.lev\" is the level pack itself."});
    const std::string refusedFourth = CrLf({"Level 2 is too big", "Error: \"00000004.lev\" is the level pack itself."});
    const std::map<std::string, std::string> first = {{"00000001.lev", CrLf({"; One", "#1"})}};
    // A collision at level 4 leaves levels 1 and 3; one at level 3 leaves only level 1.
    const std::map<std::string, std::string> firstAndThird = {{"00000001.lev", CrLf({"; One", "#1"})},
                                                              {"00000003.lev", CrLf({"#3"})}};
    const Case cases[] = {
        {"the pack named like a later level file, in other letter case", "00000003.LEV", Link::None, "",
         "00000003.LEV", refusedThird, first},
        {"the pack named exactly like the first level file", "00000001.lev", Link::None, "", "00000001.lev",
         CrLf({"Error: \"00000001.lev\" is the level pack itself."}), {}},
        {"a level file that is a hard link of the pack", "packs/pack.txt", Link::Hard, "00000004.lev",
         "packs/pack.txt", refusedFourth, firstAndThird},
        {"a hard link of the pack named like a level file in other letter case", "packs/pack.txt", Link::Hard,
         "00000004.LEV", "packs/pack.txt", refusedFourth, firstAndThird},
        {"a level file that is a symbolic link to the pack", "packs/pack.txt", Link::Symbolic, "00000004.lev",
         "packs/pack.txt", refusedFourth, firstAndThird},
        {"a symbolic link to the pack named like a level file in other letter case", "packs/pack.txt",
         Link::Symbolic, "00000003.LEV", "packs/pack.txt", refusedThird, first},
        {"a read-only pack named like a later level file, which does not open for writing", "00000003.lev",
         Link::None, "", "00000003.lev", refusedThird, first, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ASSERT_EQ(mkdir((dir / "packs").c_str(), 0755), 0);
        dir.Write(row.packPath, pack);
        if (row.link == Link::Hard) {
            ASSERT_EQ(link((dir / row.packPath).c_str(), (dir / row.linkName).c_str()), 0);
        }
        if (row.link == Link::Symbolic) {
            // A relative link target is resolved from the directory holding the link. That is the
            // scratch directory here, so packPath fits unchanged.
            ASSERT_EQ(symlink(row.packPath.c_str(), (dir / row.linkName).c_str()), 0);
        }
        RunOptions options;
        if (row.readOnly) {
            ASSERT_EQ(chmod((dir / row.packPath).c_str(), 0444), 0);
            // An unprivileged user, for whom a read-only file really is read-only.
            if (geteuid() == 0) {
                options.uid = 65534;
                // The other user must be able to create 00000001.lev here before the run reaches
                // the read-only pack at level 3.
                ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
            }
        }
        RunResult run = RunTool("lvlcarve", {row.packWord}, dir.Path(), options);
        // The read-only pack ends with this same status and message, not with a runtime error line
        // for a file that cannot be opened.
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(dir.Read(row.packPath), pack);
        std::map<std::string, std::string> levels = LevelFiles(dir);
        // Pack and link may themselves look like level files in the listing, so they are taken out
        // before comparing. Erasing a name that is not listed does nothing.
        levels.erase(row.packPath);
        levels.erase(row.linkName);
        EXPECT_EQ(levels, row.levels);
    }
}

TEST(LvlCarve, GoesOnCountingPast32767) {
    // Too-big levels take their numbers without writing files, which keeps the run fast.
    std::string pack;
    std::string expected;
    // The extra line feed is the empty line that finishes the level, so the next 19 rows start a
    // new one.
    const std::string tooBig = Lines(std::vector<std::string>(19, "#"), "\n") + "\n";
    for (int level = 1; level <= 32767; ++level) {
        pack += tooBig;
        expected += "Level " + std::to_string(level) + " is too big\r\n";
    }
    // Continues with level 32768, which is written, 32769, which is too big, and 32770, which only
    // the end of the pack finishes.
    pack += "; Past the edge\n#\n\n" + tooBig + "##\n";
    expected += "Level 32769 is too big\r\n";
    TempDir dir;
    dir.Write(PackName, pack);
    RunResult run = RunTool("lvlcarve", {PackName}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected);
    std::map<std::string, std::string> files = {{"00032768.lev", CrLf({"; Past the edge", "#"})},
                                                {"00032770.lev", CrLf({"##"})}};
    EXPECT_EQ(LevelFiles(dir), files);
}

TEST(LvlCarve, PrintsItsUsageWithoutAnArgument) {
    TempDir dir;
    RunResult run = RunTool("lvlcarve", {}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, CrLf({"Tessarel Level Pack Splitter v1.0 by Norvane", "Usage: LVLCARVE <source>"}));
    // Without an argument the run must end before it creates anything.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(LvlCarve, StopsWithTheCodeOfAFailingFile) {
    struct Case {
        const char* name;
        bool levelFileIsDirectory;
        // Used by the full-disk row alone: 40 bytes is less than the 62 that level 2 needs for its
        // 60 characters and line end, so writing fails although the file could be created. The
        // other rows pass -1.
        long fileSizeLimit;
        std::string pack;
        std::string packWord;
        // Three digits as printed in the report line; read as a number it is also the expected
        // exit status, so "002" stands for 2.
        std::string code;
        // Console text that must still come out ahead of the report line, such as the message for
        // level 1 before level 2 fails.
        std::string outputBefore;
    };
    const Case cases[] = {
        {"a missing pack", false, -1, "", "missing.txt", "002", ""},
        {"a pack in a missing directory", false, -1, "", "nowhere/pack.txt", "003", ""},
        {"a level file that cannot be created", true, -1, CrLf({"#"}), PackName, "005", ""},
        {"a level file on a full disk", false, 40, CrLf({Lines(std::vector<std::string>(19, "#"), "\r\n"),
                                                         std::string(60, '#')}),
         PackName, "101", "Level 1 is too big\r\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write(PackName, row.pack);
        if (row.levelFileIsDirectory) {
            // A directory under the name of the first level file makes opening it for writing
            // fail, whichever user runs the test.
            ASSERT_EQ(mkdir((dir / "00000001.lev").c_str(), 0755), 0);
        }
        RunOptions options;
        options.fileSizeLimit = row.fileSizeLimit;
        RunResult run = RunTool("lvlcarve", {row.packWord}, dir.Path(), options);
        EXPECT_EQ(run.status, std::stoi(row.code));
        // Stops the row when output is missing, because substr below throws if its start lies past
        // the end of the text.
        ASSERT_GE(run.output.size(), row.outputBefore.size());
        EXPECT_EQ(run.output.substr(0, row.outputBefore.size()), row.outputBefore);
        EXPECT_TRUE(IsReportLine(run.output.substr(row.outputBefore.size()), row.code)) << run.output;
    }
}

// A pack that is no regular file fails as a missing one, before any level file is written: a FIFO
// would wait for a writer, a device or a terminal for input that never ends.
TEST(LvlCarve, APackThatIsNoRegularFileIsNotThere) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    // The other side of the terminal can be opened only after grantpt and unlockpt; without them
    // the tool could fail for that reason and not because of the file's kind.
    ASSERT_EQ(unlockpt(terminal), 0);
    // ptsname returns a buffer that later calls may overwrite, so its text is copied into a string
    // at once.
    for (const std::string& pack : {std::string("fifo.txt"), std::string("/dev/zero"), std::string(ptsname(terminal))}) {
        SCOPED_TRACE(pack);
        RunResult run = RunTool("lvlcarve", {pack}, dir.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(IsReportLine(run.output, "002")) << run.output;
        EXPECT_TRUE(LevelFiles(dir).empty());
    }
    // Closed only after the loop, since the terminal's name stops being usable once this side is
    // gone.
    close(terminal);
    // The null device stays an empty pack: no level, status 0.
    RunResult run = RunTool("lvlcarve", {"/dev/null"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(LevelFiles(dir).empty());
}

// Expects code 003, as for a pack in a missing directory, and not the 002 of a missing file.
TEST(LvlCarve, APackNameOfMoreThan255CharactersNamesNoFile) {
    TempDir dir;
    const TempDir::LongNames names = dir.WriteLongNames(".txt");
    RunResult run = RunTool("lvlcarve", {names.whole}, dir.Path());
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(IsReportLine(run.output, "003")) << run.output;
    // A level file here would mean that the tool had opened one of the two long-named files as a
    // pack.
    EXPECT_FALSE(dir.Has("00000001.lev"));
    EXPECT_TRUE(dir.Untouched(names));
}

}  // namespace
