// The image builder's failures, made for real, and the bounds that keep a run finite.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fatal_report.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Each test runs the builder in its own scratch directory, brings about one failure or limit, and
// compares the exit status and the console text. The place where the output stops matters as much
// as the status, because it shows which step failed. Most tests then look at the image to learn
// whether it was left out, left as it was or cut short. The stops go from a missing list, through
// an image that can't be written, to a plan that grows too large.
const std::string Banner = "VLXBUILD v1.0 by Norvane";

TEST(VlxBuildFailures, MissingListStopsRightAfterTheProcessingLine) {
    TempDir dir;
    ExpectFatalStop(RunTool("vlxbuild", {"nolist.txt", "out.vlx"}, dir.Path()), {Banner, "Processing nolist.txt:"}, 2);
    EXPECT_FALSE(dir.Has("out.vlx"));
}

TEST(VlxBuildFailures, UnwritableImageStopsRightAfterTheCreatingLine) {
    struct Case {
        const char* image;
        int status;
    };
    // The three images fail in different ways: a missing directory gives 3, a path that is a
    // directory gives 5, and /dev/full can be opened but refuses every write with "no space",
    // which gives 101. In all three the last line is the one about creating, so no file's data was
    // announced.
    for (const Case& row : {Case{"nowhere/out.vlx", 3}, Case{"/dev/full", 101}, Case{"folder", 5}}) {
        SCOPED_TRACE(row.image);
        TempDir dir;
        mkdir((dir / "folder").c_str(), 0755);
        dir.Write("a.bin", "a");
        dir.Write("list.txt", "a.bin\r\n");
        ExpectFatalStop(RunTool("vlxbuild", {"list.txt", row.image}, dir.Path()),
                        {Banner, "Processing list.txt:", "- Adding a.bin to list", "Pre-processing header:",
                         "- Offset 00000020h: a.bin (1 bytes)", "Sorting files...",
                         std::string("Creating ") + row.image + "..."},
                        row.status);
    }
}

TEST(VlxBuildFailures, ANameOfMoreThan255CharactersNamesNoFile) {
    // The long name and the file its first 255 characters name both exist and are never touched.
    TempDir dir;
    // The whole name is longer than 255 characters and the cut one is its beginning. Messages show
    // the cut name, yet neither file may be opened: using the cut name would read or overwrite the
    // wrong file.
    const TempDir::LongNames names = dir.WriteLongNames(".x");
    const std::string& cut = names.cut;
    dir.Write("a.bin", "a");
    dir.Write("list.txt", "a.bin\r\n");
    dir.Write("long.txt", names.whole + "\r\na.bin\r\n");
    const std::vector<std::string> listLines = {"- Adding a.bin to list", "Pre-processing header:",
                                                "- Offset 00000020h: a.bin (1 bytes)", "Sorting files..."};
    {
        SCOPED_TRACE("a build list line: not found, the build goes on");
        // The name is just left out of the list, so the image gets one entry and a.bin stays at
        // 20h, the same as in a run without the long line.
        RunResult run = RunTool("vlxbuild", {"long.txt", "out.vlx"}, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, CrLf({Banner, "Processing long.txt:", "- Adding " + cut + " to list",
                                    "\tError: File not found", listLines[0], listLines[1], listLines[2],
                                    listLines[3], "Creating out.vlx...", "Writing raw data: a.bin", "Done."}));
    }
    {
        SCOPED_TRACE("the list word");
        // As an argument the long name ends the run with 3, while the same name inside a list was
        // skipped.
        ExpectFatalStop(RunTool("vlxbuild", {names.whole, "out.vlx"}, dir.Path()), {Banner, "Processing " + cut + ":"}, 3);
    }
    {
        SCOPED_TRACE("the image word");
        std::vector<std::string> lines = {Banner, "Processing list.txt:"};
        lines.insert(lines.end(), listLines.begin(), listLines.end());
        lines.push_back("Creating " + cut + "...");
        ExpectFatalStop(RunTool("vlxbuild", {"list.txt", names.whole}, dir.Path()), lines, 3);
    }
    // Checked after all three runs, so that it covers the name as a listed file, as the list and
    // as the image.
    EXPECT_TRUE(dir.Untouched(names));
}

TEST(VlxBuildFailures, AFullFileSystemLeavesAShortImage) {
    TempDir dir;
    dir.Write("a.bin", std::string(3000, 'a'));
    dir.Write("list.txt", "a.bin\r\n");
    RunOptions options;
    // The limit lies below the 3000 bytes of a.bin, so the write fails in the middle of the image.
    options.fileSizeLimit = 1000;
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path(), options);
    EXPECT_EQ(run.status, 101);
    // The search stops at "at " because the address that follows is not fixed.
    EXPECT_NE(run.output.find("Writing raw data: a.bin\r\nRuntime error 101 at "), std::string::npos) << run.output;
    EXPECT_LE(dir.Read("out.vlx").size(), 1000u);
}

TEST(VlxBuildFailures, InterruptWhileBlockedEndsWith255AndNoReport) {
    TempDir dir;
    dir.Write("list.txt", "list.txt\r\n");
    RunOptions options;
    // Opening a leased file waits until the lease is given up. The signal therefore arrives while
    // the tool hangs on the list, which is why the output ends before the first "Adding" line.
    options.leasedFile = "list.txt";
    options.signalWhenBlocked = SIGINT;
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path(), options);
    // Not every system grants the lease; without it the tool would not block and the test would
    // prove nothing.
    if (!run.leaseRefused.empty()) GTEST_SKIP() << run.leaseRefused;
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.output, CrLf({Banner, "Processing list.txt:"}));
    EXPECT_FALSE(dir.Has("out.vlx"));
}

TEST(VlxBuildFailures, AnImageListedInItsOwnListIsCopiedOnlyUpToItsPlannedSize) {
    TempDir dir;
    dir.Write("a.bin", "aaaaaaaaaa");
    // The image of an earlier run, which a list of every file of the directory names.
    dir.Write("out.vlx", std::string("MFS\0", 4) + std::string(16380, 'o'));
    dir.Write("list.txt", "a.bin\r\nout.vlx\r\n");
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("- Offset 00004000h: out.vlx (16384 bytes)\r\n"), std::string::npos) << run.output;
    std::string image = dir.Read("out.vlx");
    // The copy read the image's own first bank as written so far: the run ends, the image stays bounded.
    // So far means without the magic, which is written last.
    ASSERT_EQ(image.size(), 32768u);
    EXPECT_EQ(image.substr(16384), std::string(4, '\0') + image.substr(4, 16380));
    EXPECT_EQ(image.substr(48, 10), "aaaaaaaaaa");
}

// The image would take the place of the build list, or of a listed file that is no image (an image
// named in its own list may replace itself, above): refused under every name of that file, after the
// line that says the image is created and before a byte of any file is written.
TEST(VlxBuildFailures, AnImageThatWouldReplaceAnInputIsRefused) {
    struct Case {
        const char* name;
        std::string imageWord;
        std::string refusal;
    };
    const Case cases[] = {
        {"the build list", "list.txt", "Error: \"list.txt\" is the build list itself."},
        {"the build list in other letter case", "LIST.TXT", "Error: \"LIST.TXT\" is the build list itself."},
        {"the build list through a hard link", "twin.txt", "Error: \"twin.txt\" is the build list itself."},
        {"a listed file", "a.bin", "Error: \"a.bin\" is the listed file \"a.bin\"."},
        {"a listed file through a symbolic link", "link.bin", "Error: \"link.bin\" is the listed file \"art\\b.bin\"."},
        {"a listed file through another path", "art/../art/B.BIN", "Error: \"art/../art/B.BIN\" is the listed file \"art\\b.bin\"."},
        {"a listed file that is no image, named like one", "old.vlx", "Error: \"old.vlx\" is the listed file \"old.vlx\"."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        mkdir((dir / "art").c_str(), 0755);
        dir.Write("a.bin", "aaaaaaaaaa");
        dir.Write("art/b.bin", "bbbb");
        dir.Write("old.vlx", std::string(16384, 'o'));
        const std::string list = "a.bin\r\nart\\b.bin\r\nold.vlx\r\n";
        dir.Write("list.txt", list);
        ASSERT_EQ(link((dir / "list.txt").c_str(), (dir / "twin.txt").c_str()), 0);
        ASSERT_EQ(symlink("art/b.bin", (dir / "link.bin").c_str()), 0);
        RunResult run = RunTool("vlxbuild", {"list.txt", row.imageWord}, dir.Path());
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.output, CrLf({Banner, "Processing list.txt:", "- Adding a.bin to list", "- Adding art\\b.bin to list",
                                    "- Adding old.vlx to list", "Pre-processing header:",
                                    "- Offset 00000040h: a.bin (10 bytes)", "- Offset 00000050h: art\\b.bin (4 bytes)",
                                    "- Offset 00004000h: old.vlx (16384 bytes)", "Sorting files...",
                                    "Creating " + row.imageWord + "...", row.refusal}));
        EXPECT_EQ(dir.Read("list.txt"), list);
        EXPECT_EQ(dir.Read("a.bin"), "aaaaaaaaaa");
        EXPECT_EQ(dir.Read("art/b.bin"), "bbbb");
        EXPECT_EQ(dir.Read("old.vlx"), std::string(16384, 'o'));
    }
}

TEST(VlxBuildFailures, APlanReaching2GiBStopsBeforeTheImageIsTouched) {
    TempDir dir;
    for (const char* name : {"big1.dat", "big2.dat"}) {
        dir.Write(name, "");
        // Truncating upwards makes a file of 1 GiB that takes hardly any disk space.
        ASSERT_EQ(truncate((dir / name).c_str(), std::int64_t{1} << 30), 0);
    }
    dir.Write("out.vlx", "old image");
    dir.Write("list.txt", "big1.dat\r\nbig2.dat\r\n");
    // The first file starts at 48 and ends at 1073741872; adding the second gives 2147483696,
    // which is 48 over 2 GiB.
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.output, CrLf({Banner}) + "Processing list.txt:\r\n- Adding big1.dat to list\r\n- Adding big2.dat to list\r\n"
                                   "Pre-processing header:\r\n- Offset 00000030h: big1.dat (1073741824 bytes)\r\n"
                                   "Error: \"big2.dat\" does not fit in an image below 2 GiB.\r\n");
    EXPECT_EQ(dir.Read("out.vlx"), "old image");
}

}  // namespace
