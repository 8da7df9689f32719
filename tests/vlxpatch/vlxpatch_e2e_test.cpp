// The built image patcher on real files: console bytes, exit status and the binary it leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "temp_dir.h"
#include "test_bytes.h"
#include "fatal_report.h"
#include "tool_runner.h"

namespace {

// Runs the patcher as a child process in a fresh temporary directory, then compares its status,
// its exact console text and the bytes left on disk. The expected text is put together from the
// banner, usage, target and apply lines, so the lines present also show how far a run got before
// it stopped. Refusals with a message of their own are compared directly, while unusable files go
// through the shared fatal stop check.
const std::string Banner = "VLXPATCH v1.0 by Norvane";
const std::string Usage = "USAGE: VLXPATCH <binfile> <offset> <file.VLX>";

std::string Target(const std::string& binary, const std::string& offset) {
    return "Adding VLX to " + binary + " at offset " + offset + ":";
}
std::string Apply(const std::string& image) { return "Applying VLX file: " + image + " ..."; }

// Root opens read-only files for writing anyway; an unprivileged child sees the permissions.
uid_t UnprivilegedUid() { return geteuid() == 0 ? 65534 : 0; }

// Each row sets the offset against the binary's size. Bytes past the image survive, as in
// "xyCDEFGH", and an image that runs over the end makes the file longer: 4 bytes at offset 6 of an
// 8-byte binary leave 10.
TEST(VlxPatch, PlacesTheImageBelowAtAndAboveTheBinarySize) {
    struct Case {
        const char* what;
        std::string binary;
        std::string offsetWord;
        std::string offsetShown;
        std::string image;
        std::string padding;  // the padding line, when one is printed
        std::string result;
    };
    const std::string longImage = SeededBytes(5000, 3);
    // The padding shown is the offset less the binary's size: 10 - 4 = 6, and $8000 is 32768, so
    // 32768 - 2 = 32766. At or below the size no padding line is expected at all.
    const Case cases[] = {
        {"over the start, binary keeps its size and tail", "ABCDEFGH", "0", "0", "xy", "", "xyCDEFGH"},
        {"below the size, the image grows the binary", "ABCDEFGH", "6", "6", "wxyz", "", "ABCDEFwxyz"},
        {"at the size, appended", "ABCD", "4", "4", "xy", "", "ABCDxy"},
        {"above the size, padded with zeros", "ABCD", "10", "10", "xy", "Padding 6 bytes...",
         "ABCD" + std::string(6, '\0') + "xy"},
        {"hexadecimal offset", "AB", "$8000", "32768", "img", "Padding 32766 bytes...",
         "AB" + std::string(32766, '\0') + "img"},
        {"an image of several chunks", "0123456789", "3", "3", longImage, "", "012" + longImage},
        {"several chunks of padding", "", "5000", "5000", "z", "Padding 5000 bytes...", std::string(5000, '\0') + "z"},
        {"an empty image above the size only pads", "AB", "5", "5", "", "Padding 3 bytes...",
         "AB" + std::string(3, '\0')},
        {"an empty image below the size changes nothing", "ABCD", "2", "2", "", "", "ABCD"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        dir.Write("game.bin", row.binary);
        dir.Write("data.vlx", row.image);
        RunResult run = RunTool("vlxpatch", {"game.bin", row.offsetWord, "data.vlx"}, dir.Path());
        std::vector<std::string> lines = {Banner, Target("game.bin", row.offsetShown)};
        if (!row.padding.empty()) lines.push_back(row.padding);
        // The apply line and "Done." are expected for an empty image too, even when the binary
        // does not change.
        lines.push_back(Apply("data.vlx"));
        lines.push_back("Done.");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, CrLf(lines));
        EXPECT_EQ(dir.Read("game.bin"), row.result);
        // The image is only a source, so it must come through every row unchanged.
        EXPECT_EQ(dir.Read("data.vlx"), row.image);
    }
}

TEST(VlxPatch, IgnoresAFourthWordAndShowsTheWordsAsTyped) {
    TempDir dir;
    dir.Write("Game.Bin", "ABCD");
    dir.Write("Data.Vlx", "xy");
    // The words differ in case from the files on disk, so the run passes only if names are matched
    // without regard to case. File names are echoed as typed, but the offset is shown as the
    // number read: "+1" becomes "1". The two bytes at offset 1 turn "ABCD" into "AxyD".
    RunResult run = RunTool("vlxpatch", {"GAME.BIN", "+1", "data.vlx", "extra"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, CrLf({Banner, Target("GAME.BIN", "1"), Apply("data.vlx"), "Done."}));
    EXPECT_EQ(dir.Read("Game.Bin"), "AxyD");
}

TEST(VlxPatch, TooFewWordsPrintTheUsageAndTouchNothing) {
    // Zero, one and two words all fall short of the three needed. The last row names a real binary
    // and a good offset, so it also shows that nothing is written before the count is checked.
    const std::vector<std::vector<std::string>> cases = {{}, {"game.bin"}, {"game.bin", "0"}};
    for (const auto& words : cases) {
        SCOPED_TRACE(words.size());
        TempDir dir;
        dir.Write("game.bin", "ABCD");
        RunResult run = RunTool("vlxpatch", words, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CrLf({Banner, Usage}));
        EXPECT_EQ(dir.Read("game.bin"), "ABCD");
    }
}

TEST(VlxPatch, RefusesAnOffsetThatIsNotAValidCountWithoutOpeningAFile) {
    // Hexadecimal is written with a leading $, so the 0x and h forms fail, as do trailing letters
    // and a $ without digits. Negative values are refused, and so is anything above 2147483647,
    // the largest signed 32-bit number, which both $FFFFFFFF and 2147483648 exceed.
    const char* const words[] = {"0x8000", "8000h", "12a", "$", "-1", "-$10", "$FFFFFFFF", "2147483648"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        TempDir dir;
        dir.Write("game.bin", "ABCD");
        dir.Write("data.vlx", "xy");
        RunResult run = RunTool("vlxpatch", {"game.bin", word, "data.vlx"}, dir.Path());
        EXPECT_EQ(run.status, 4);
        // The target line is absent because the offset is checked before it is printed.
        EXPECT_EQ(run.output, CrLf({Banner, "Error: \"" + std::string(word) + "\" is not a valid offset."}));
        EXPECT_EQ(dir.Read("game.bin"), "ABCD");
    }
    // No file is opened, so a missing binary does not get its fatal report.
    TempDir dir;
    RunResult run = RunTool("vlxpatch", {"missing.bin", "0x10", "missing.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.output, CrLf({Banner, "Error: \"0x10\" is not a valid offset."}));
}

TEST(VlxPatch, RefusesAnImageThatIsTheBinaryItself) {
    struct Case {
        const char* imageWord;
        bool hardLink;
    };
    // The same file is reached by its own name, by another letter case and by a hard link. The
    // last shares no part of the name, so comparing names would not be enough.
    const Case cases[] = {{"game.bin", false}, {"GAME.BIN", false}, {"other.vlx", true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.imageWord);
        TempDir dir;
        dir.Write("game.bin", "ABCD");
        if (row.hardLink) {
            ASSERT_EQ(link((dir / "game.bin").c_str(), (dir / row.imageWord).c_str()), 0);
        }
        // Offset 10 lies past the 4-byte binary, so a run that padded before this check would
        // leave the file longer, and the comparison of its bytes below would fail.
        RunResult run = RunTool("vlxpatch", {"game.bin", "10", row.imageWord}, dir.Path());
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.output, CrLf({Banner, Target("game.bin", "10"),
                                    "Error: \"" + std::string(row.imageWord) + "\" is the binary file itself."}));
        EXPECT_EQ(dir.Read("game.bin"), "ABCD");
    }
}

TEST(VlxPatch, AppliesAReadOnlyImage) {
    TempDir dir;
    // The child may run under another user id, so the directory and the binary are opened to
    // everyone. The image alone lacks write permission, and asking for write access to it would
    // fail.
    chmod(dir.Path().c_str(), 0777);
    dir.Write("game.bin", "ABCD");
    dir.Write("data.vlx", "xy");
    chmod((dir / "game.bin").c_str(), 0666);
    chmod((dir / "data.vlx").c_str(), 0444);
    RunOptions options;
    options.uid = UnprivilegedUid();
    RunResult run = RunTool("vlxpatch", {"game.bin", "6", "data.vlx"}, dir.Path(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, CrLf({Banner, Target("game.bin", "6"), "Padding 2 bytes...", Apply("data.vlx"), "Done."}));
    EXPECT_EQ(dir.Read("game.bin"), std::string("ABCD\0\0xy", 8));
}

TEST(VlxPatch, UnusableFilesEndByFatalStopAfterTheLinesSoFar) {
    struct Case {
        const char* what;
        std::string binaryWord;
        std::string offsetWord;
        std::string imageWord;
        int code;
        bool padded;   // the padding line comes before the failure
        bool applied;  // the apply line comes before the failure
    };
    // Codes 2, 3, 5 and 101 stand for a missing file, a missing directory, a directory used as a
    // file and a full disk. The image rows use offset 10 on a 4-byte binary yet expect no padding
    // line, so the image must be opened before any padding. /dev/full opens but refuses writes:
    // offset 0 fails while placing, offset 5000 while padding.
    const Case cases[] = {
        {"missing binary", "missing.bin", "0", "data.vlx", 2, false, false},
        {"binary in a missing directory", "nowhere/game.bin", "0", "data.vlx", 3, false, false},
        {"directory as binary", "folder", "0", "data.vlx", 5, false, false},
        {"missing image", "game.bin", "10", "missing.vlx", 2, false, false},
        {"directory as image", "game.bin", "10", "folder", 5, false, false},
        {"full disk while placing", "/dev/full", "0", "data.vlx", 101, false, true},
        {"full disk while padding", "/dev/full", "5000", "data.vlx", 101, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        dir.Write("game.bin", "ABCD");
        dir.Write("data.vlx", "xy");
        mkdir((dir / "folder").c_str(), 0755);
        RunResult run = RunTool("vlxpatch", {row.binaryWord, row.offsetWord, row.imageWord}, dir.Path());
        std::vector<std::string> lines = {Banner, Target(row.binaryWord, row.offsetWord)};
        // The offset word serves as the padding count because the one padded row starts from a
        // size of zero.
        if (row.padded) lines.push_back("Padding " + row.offsetWord + " bytes...");
        if (row.applied) lines.push_back(Apply(row.imageWord));
        ExpectFatalStop(run, lines, row.code);
        EXPECT_EQ(dir.Read("game.bin"), "ABCD");
    }
}

TEST(VlxPatch, ANameOfMoreThan255CharactersNamesNoFile) {
    // The long name and the file its first 255 characters name both exist; neither is touched, and
    // the console shows the name cut as a text.
    struct Case {
        const char* what;
        bool longBinary;
    };
    for (const Case& row : {Case{"the binary", true}, Case{"the image", false}}) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const TempDir::LongNames names = dir.WriteLongNames(".orig");
        dir.Write("game.bin", "ABCD");
        dir.Write("data.vlx", "xy");
        RunResult run = row.longBinary ? RunTool("vlxpatch", {names.whole, "0", "data.vlx"}, dir.Path())
                                       : RunTool("vlxpatch", {"game.bin", "0", names.whole}, dir.Path());
        // Only a long binary name is shown, in its cut form. A long image name stops the run
        // before the apply line that would print it.
        ExpectFatalStop(run, {Banner, Target(row.longBinary ? names.cut : "game.bin", "0")}, 3);
        EXPECT_TRUE(dir.Untouched(names));
        EXPECT_EQ(dir.Read("game.bin"), "ABCD");
    }
}

TEST(VlxPatch, AnInterruptWhileWaitingForTheImageEndsWith255) {
    TempDir dir;
    dir.Write("game.bin", "ABCD");
    dir.Write("data.vlx", "VLX DATA");
    RunOptions options;
    options.leasedFile = "data.vlx";
    // The signal is sent once the child is blocked on the leased image, so the interrupt arrives
    // at a known point instead of after a guessed delay.
    options.signalWhenBlocked = SIGINT;
    RunResult run = RunTool("vlxpatch", {"game.bin", "9", "data.vlx"}, dir.Path(), options);
    // The lease may be refused where the test runs; the wait cannot then be staged, so the test is
    // skipped, not failed.
    if (!run.leaseRefused.empty()) GTEST_SKIP() << run.leaseRefused;
    // The tool must end by its own exit with 255, not be killed by the signal.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 255);
    // Offset 9 would need 5 bytes of padding, but neither the padding line nor the zeros may
    // appear, as the wait for the image comes first.
    EXPECT_EQ(run.output, CrLf({Banner, Target("game.bin", "9")}));
    EXPECT_EQ(dir.Read("game.bin"), "ABCD");
}

}  // namespace
