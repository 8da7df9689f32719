// The built file head copier on real files: console bytes, exit status and the files it leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "temp_dir.h"
#include "test_bytes.h"
#include "fatal_report.h"
#include "tool_runner.h"

namespace {

// Runs the built headcopy tool in a fresh scratch directory for each table row and compares exit
// status, console output and the files left behind. A full copy is silent and ends with status 0.
// A refused or short run prints the banner and one message, or the usage lines when words are
// missing, and the status tells the cause. The directory is set up before the run, because the
// tool resolves relative names there, and the files are read back only after it has ended.
const std::string Banner = "HEADCOPY v1.0 by Norvane";
// Banner has to stay defined above this list: namespace-scope objects of one source file are
// initialised in order of definition, so the other order would copy a string that is not yet
// constructed.
const std::vector<std::string> UsageLines = {Banner, "Takes the first n bytes of a file, and saves them into another.",
                                             "Usage: HEADCOPY <origin> <destination> <size>"};

// Root opens read-only files for writing anyway; an unprivileged child sees the permissions.
uid_t UnprivilegedUid() { return geteuid() == 0 ? 65534 : 0; }

// The size word is decimal, or hexadecimal after a dollar sign, so "$10" copies 16 bytes. The last
// row shows that an origin is found in other letter case and that words after the third change
// nothing.
TEST(HeadCopy, CopiesTheFirstBytesSilently) {
    const std::string origin = SeededBytes(6000);
    struct Case {
        std::vector<std::string> words;
        // Length of the expected head; the destination must equal the first that many bytes of the
        // origin.
        std::size_t copied;
    };
    const Case cases[] = {
        {{"src.bin", "head.bin", "0"}, 0},
        {{"src.bin", "head.bin", "4096"}, 4096},
        {{"src.bin", "head.bin", "5000"}, 5000},
        {{"src.bin", "head.bin", "6000"}, 6000},
        {{"src.bin", "head.bin", "$10"}, 16},
        {{"SRC.BIN", "head.bin", "7", "more", "words"}, 7},
    };
    for (const Case& row : cases) {
        // The size word labels the row, so a row needs at least three words.
        SCOPED_TRACE(row.words[2]);
        TempDir dir;
        dir.Write("src.bin", origin);
        dir.Write("head.bin", std::string(7000, 'o'));  // an existing destination is cut first
        RunResult run = RunTool("headcopy", row.words, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(dir.Read("head.bin"), origin.substr(0, row.copied));
        EXPECT_EQ(dir.Read("src.bin"), origin);
    }
}

TEST(HeadCopy, ChecksTheWordsInOrderAndLeavesTheFilesOnARefusal) {
    // Order: argument count (1), origin opens (2), size (4), destination is not the origin (3),
    // destination created (3).
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string message;  // the line after the banner; empty for the usage lines
    };
    // Rows with two faults pin the order of the checks. A missing origin with size "x" ends with
    // 2, not 4, and "src.bin" onto itself with size "x" ends with 4, not 3.
    const Case cases[] = {
        {{"src.bin", "keep.bin"}, 1, ""},
        {{"missing.bin", "keep.bin", "4"}, 2, "Error: file \"missing.bin\" not found."},
        {{"missing.bin", "keep.bin", "x"}, 2, "Error: file \"missing.bin\" not found."},
        {{"folder", "keep.bin", "4"}, 2, "Error: file \"folder\" not found."},
        {{"src.bin", "keep.bin", "12x"}, 4, "Error: \"12x\" is not a valid integer value."},
        {{"src.bin", "keep.bin", "0x10"}, 4, "Error: \"0x10\" is not a valid integer value."},
        {{"src.bin", "keep.bin", "-1"}, 4, "Error: \"-1\" is not a valid integer value."},
        {{"src.bin", "src.bin", "x"}, 4, "Error: \"x\" is not a valid integer value."},
        {{"src.bin", "src.bin", "4"}, 3, "Error: Couldn't create file \"src.bin\""},
        {{"src.bin", "SRC.BIN", "4"}, 3, "Error: Couldn't create file \"SRC.BIN\""},
        {{"src.bin", "twin.bin", "4"}, 3, "Error: Couldn't create file \"twin.bin\""},
        {{"src.bin", "nowhere/out.bin", "4"}, 3, "Error: Couldn't create file \"nowhere/out.bin\""},
        {{"src.bin", "folder", "4"}, 3, "Error: Couldn't create file \"folder\""},
    };
    for (const Case& row : cases) {
        std::string trace;
        for (const std::string& word : row.words) trace += word + " ";
        SCOPED_TRACE(trace);
        TempDir dir;
        dir.Write("src.bin", "0123456789");
        dir.Write("keep.bin", "keep me");
        // A hard link gives the same file a second, unrelated name. The "twin.bin" row therefore
        // passes only if the tool compares the files themselves and not their names. The link can
        // be made only after src.bin exists.
        ASSERT_EQ(link((dir / "src.bin").c_str(), (dir / "twin.bin").c_str()), 0);
        // A directory serves both roles: as origin it is reported as not found (2), as destination
        // it cannot be created (3).
        mkdir((dir / "folder").c_str(), 0755);
        RunResult run = RunTool("headcopy", row.words, dir.Path());
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, row.message.empty() ? CrLf(UsageLines) : CrLf({Banner, row.message}));
        EXPECT_EQ(dir.Read("src.bin"), "0123456789");
        EXPECT_EQ(dir.Read("keep.bin"), "keep me");
        // Looking for a missing origin must not create it.
        EXPECT_FALSE(dir.Has("missing.bin"));
    }
}

TEST(HeadCopy, ANameOfMoreThan255CharactersNamesNoFile) {
    // The long name and the file its first 255 characters name both exist; the refusal shows the
    // name cut as a text, and neither file is touched.
    struct Case {
        const char* what;
        // Chooses which argument gets the long name; the other one is an ordinary short name.
        bool longOrigin;
        int status;
        std::string messageStart;
        std::string messageEnd;
    };
    const Case cases[] = {
        {"the origin", true, 2, "Error: file \"", "\" not found."},
        {"the destination", false, 3, "Error: Couldn't create file \"", "\""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        // The tool is given names.whole, while the expected message shows names.cut.
        const TempDir::LongNames names = dir.WriteLongNames(".new");
        dir.Write("src.bin", "0123456789");
        RunResult run = row.longOrigin ? RunTool("headcopy", {names.whole, "out.bin", "2"}, dir.Path())
                                       : RunTool("headcopy", {"src.bin", names.whole, "2"}, dir.Path());
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, CrLf({Banner, row.messageStart + names.cut + row.messageEnd}));
        EXPECT_TRUE(dir.Untouched(names));
        // Matters for the long origin: the refusal has to come before the destination is created.
        // In the other row no argument names out.bin.
        EXPECT_FALSE(dir.Has("out.bin"));
    }
}

// Asking for more than the origin holds is not refused up front. What there is gets copied, then
// the run ends with status 5 and names the count: "$2000" asks for 8192 bytes, and an origin of
// 4100 is kept whole and reported as 4100.
TEST(HeadCopy, AShortOriginIsCopiedWholeThenReported) {
    struct Case {
        std::string originWord;
        std::string origin;  // written when the word names a file of the directory
        std::string sizeWord;
        std::string count;
    };
    const Case cases[] = {
        {"src.bin", SeededBytes(10), "5000", "10"},
        {"src.bin", SeededBytes(4100), "$2000", "4100"},
        {"src.bin", "", "1", "0"},
        {"/dev/null", "", "4096", "0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.originWord + " " + row.sizeWord);
        TempDir dir;
        // The device row writes no file; its origin text is empty, which is also what reading the
        // null device yields, so the comparison below holds for both kinds.
        if (row.originWord == "src.bin") dir.Write("src.bin", row.origin);
        RunResult run = RunTool("headcopy", {row.originWord, "head.bin", row.sizeWord}, dir.Path());
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.output,
                  CrLf({Banner, "Error: file \"" + row.originWord + "\" holds only " + row.count + " bytes."}));
        EXPECT_EQ(dir.Read("head.bin"), row.origin);
    }
}

TEST(HeadCopy, CopiesAReadOnlyOrigin) {
    TempDir dir;
    // The child may run under another user id, which needs write permission on the directory to
    // create head.bin.
    chmod(dir.Path().c_str(), 0777);
    dir.Write("src.bin", SeededBytes(5000));
    chmod((dir / "src.bin").c_str(), 0444);
    RunOptions options;
    options.uid = UnprivilegedUid();
    RunResult run = RunTool("headcopy", {"src.bin", "head.bin", "4500"}, dir.Path(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    // Relies on SeededBytes giving the same leading bytes for different lengths: 4500 bytes must
    // equal the head of the 5000 written above.
    EXPECT_EQ(dir.Read("head.bin"), SeededBytes(4500));
}

TEST(HeadCopy, AFullDiskEndsTheCopyByFatalStop) {
    TempDir dir;
    dir.Write("src.bin", SeededBytes(5000));
    // On /dev/full opening succeeds and writing fails with "no space left", so this reaches the
    // write failure after the argument checks have passed.
    RunResult run = RunTool("headcopy", {"src.bin", "/dev/full", "5000"}, dir.Path());
    ExpectFatalStop(run, {}, 101);
    EXPECT_EQ(dir.Read("src.bin"), SeededBytes(5000));
}

}  // namespace
