// The end-to-end and failure rows that have a meaning on Windows, run through the Windows tool
// runner: codes of unusable paths, drive letters, the console bytes, a closed pipe, argument words
// from the command line, and the level joiner with a fake compressor built as an .exe. Rows that
// Windows or wine cannot make skip with their reason.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fatal_report.h"
#include "temp_dir.h"
#include "test_bytes.h"
#include "tool_runner.h"
#include "windows_paths.h"

namespace {

namespace fs = std::filesystem;

// Spelled out again rather than taken from the builder's own texts, so a changed banner fails
// these rows.
const std::string VlxBanner = "VLXBUILD v1.0 by Norvane";

TEST(WindowsRows, UnusablePathsEndTheImageBuilderWithTheirCodes) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> lines;  // printed before the fatal report
        int code;
    };
    // The printed lines show how far a run got. A bad list stops it right after its "Processing"
    // line, while a bad image path is met only after planning and sorting, because the image is
    // created last. An empty list is valid, so it reaches that point.
    const Case cases[] = {
        {"missing list", {"missing.lst", "out.vlx"}, {VlxBanner, "Processing missing.lst:"}, 2},
        {"list in a missing directory", {"nowhere\\list.lst", "out.vlx"}, {VlxBanner, "Processing nowhere\\list.lst:"}, 3},
        {"a directory as the list", {"folder", "out.vlx"}, {VlxBanner, "Processing folder:"}, 5},
        {"image in a missing directory", {"list.lst", "nowhere\\out.vlx"},
         {VlxBanner, "Processing list.lst:", "Pre-processing header:", "Sorting files...", "Creating nowhere\\out.vlx..."}, 3},
        {"a directory as the image", {"list.lst", "folder"},
         {VlxBanner, "Processing list.lst:", "Pre-processing header:", "Sorting files...", "Creating folder..."}, 5},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own directory, so nothing that one run leaves can change the next.
        TempDir dir;
        dir.Write("list.lst", "");
        fs::create_directory(dir / "folder");
        ExpectFatalStop(RunTool("vlxbuild", row.words, dir.Path()), row.lines, row.code);
    }
}

TEST(WindowsRows, DriveLettersNameFilesAndBothSlashesSeparate) {
    TempDir dir;
    fs::create_directory(dir / "Art");
    dir.Write("Art/Tiles.chr", "tiles");
    // On disk the name is Art/Tiles.chr; the list names it once in full with backslashes and once
    // relative with a slash, each in another letter case.
    std::string list = Backslashed(dir / "ART/TILES.CHR");
    ASSERT_EQ(list[1], ':');
    dir.Write("list.lst", list + "\r\nart/tiles.CHR\r\n");
    RunResult run = RunTool("vlxbuild", {"list.lst", Backslashed(dir / "out.vlx")}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("- Offset 00000030h: " + list + " (5 bytes)\r\n"), std::string::npos) << run.output;
    // The first file's five bytes end at 35h and the second starts at 40h, the next multiple of
    // 16. The same file listed twice is stored twice, and each line shows the path as the list
    // spells it.
    EXPECT_NE(run.output.find("- Offset 00000040h: art/tiles.CHR (5 bytes)\r\n"), std::string::npos) << run.output;
    // The data ends at 45h, or 69 bytes, and the padding to a whole bank brings the image to
    // 16384.
    EXPECT_EQ(dir.Read("out.vlx").size(), 16384u);
}

TEST(WindowsRows, TheConsoleGetsExactlyTheCrLfLines) {
    TempDir dir;
    RunOptions toFile;
    toFile.stdoutPath = dir / "log.txt";
    for (const RunOptions& options : {RunOptions{}, toFile}) {
        RunResult run = RunTool("vlxbuild", {}, dir.Path(), options);
        EXPECT_EQ(run.status, 1);
        // With stdoutPath set the text goes to the file instead of the captured output, so it is
        // read from there. Both ways must give the same bytes.
        std::string shown = options.stdoutPath.empty() ? run.output : dir.Read("log.txt");
        EXPECT_EQ(shown, CrLf({VlxBanner, "USAGE: VLXBUILD <listfile> <file.VLX>"}));
    }
}

TEST(WindowsRows, AClosedPipeOnStandardOutputFailsTheRun) {
    TempDir dir;
    RunOptions closed;
    closed.stdoutClosedPipe = true;
    // Without arguments the run would end with the usage status 1, so 32 shows that the failed
    // write decides the status.
    EXPECT_EQ(RunTool("vlxbuild", {}, dir.Path(), closed).status, 32);
}

TEST(WindowsRows, AToolStartedWithoutStandardOutputFailsAtItsFirstLine) {
    TempDir dir;
    RunOptions options;
    options.closedHandles = {0, 1, 2};
    // Without standard output the usage lines cannot be shown: 9 (a bad handle), not the usage's 1.
    EXPECT_EQ(RunTool("vlxbuild", {}, dir.Path(), options).status, 9);
    // With only standard input and error closed, the usage text can be written and the usual
    // status 1 comes back.
    options.closedHandles = {0, 2};
    EXPECT_EQ(RunTool("vlxbuild", {}, dir.Path(), options).status, 1);
}

TEST(WindowsRows, ArgumentWordsComeFromTheCommandLineWithTheirQuotes) {
    TempDir dir;
    const std::string cafe = "caf\xC3\xA9.bin";
    // Made through a wide name: the test's own narrow names are in the ANSI code page.
    std::ofstream(fs::path(dir.Path()) / fs::path(u8"caf\u00E9.bin"), std::ios::binary) << "0123456789";
    RunResult run = RunTool("headcopy", {cafe, "head.bin", "4"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.Read("head.bin"), "0123");

    // A quote character is part of its word: "a and b" are two words, the first a missing file.
    dir.Write("a b", "spaced");
    run = RunTool("headcopy", {"\"a", "b\"", "out.bin", "4"}, dir.Path());
    EXPECT_EQ(run.status, 2);
    // The outer quotes belong to the message and the inner one to the word "a, which is why two
    // stand together.
    EXPECT_NE(run.output.find("Error: file \"\"a\" not found."), std::string::npos) << run.output;
}

const std::string Joined = "JOINED.BIN";

// The library's probe tool of these rows, found while the test still runs in its own directory.
const std::string& Probe() {
    // Absolute, because the probe is started with a scratch directory as its working directory. It
    // is worked out once, at the first call.
    static const std::string probe = fs::absolute(fs::path(SUITE_TEST_DIR) / "windows_probe.exe").string();
    return probe;
}

// One entry of the joined file: a 16-bit little-endian length, then the bytes. "Plevel a" becomes
// 08 00 and its eight characters. The cast would cut the length of anything over 65535 bytes.
std::string Entry(const std::string& bytes) {
    return Le16(static_cast<std::uint16_t>(bytes.size())) + bytes;
}

// The orders go into fake.txt beside the compressor and choose how it behaves. The copy throws if
// the name is already taken, so call this once per directory.
void PutCompressor(const TempDir& dir, const std::string& orders, const std::string& name = "APACK.EXE") {
    fs::copy_file(fs::path(SUITE_TEST_DIR) / "fake_apack.exe", dir / name);
    dir.Write("fake.txt", orders);
}

TEST(WindowsRows, TheJoinerRunsTheCompressorOfTheCurrentDirectoryOnEachLevel) {
    TempDir dir;
    PutCompressor(dir, "copy", "apack.exe");
    // A plain byte order would put B.LEV before a.lev; the expected output has a.lev first, so the
    // order ignores letter case.
    dir.Write("B.LEV", "level b");
    dir.Write("a.lev", "level a");
    dir.Write("x.level", "not a level");
    dir.Write("OLD.APK", "old");
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, CrLf({"a.lev a.APK", "B.LEV B.APK"}));
    EXPECT_EQ(dir.Read("calls.txt"), "a.lev|a.APK\nB.LEV|B.APK\n");
    // The fake compressor puts a P before each level it copies. OLD.APK has no level and no P, yet
    // it is joined after the others, so the joiner takes every .APK file present and not just
    // those it made. Four zero bytes close the file.
    EXPECT_EQ(dir.Read(Joined), "TSRL" + Entry("Plevel a") + Entry("Plevel b") + Entry("old") + std::string(4, '\0'));
}

TEST(WindowsRows, TheJoinerStopsWhenTheCompressorCannotRunOrFails) {
    enum class Kind { Nothing, Directory, NotAProgram, Fails, WritesNothing, Interrupted };
    struct Case {
        const char* name;
        Kind kind;
        int status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no compressor", Kind::Nothing, 1, {"A.LEV A.APK", "Dos error #2 while processing A.LEV"}},
        {"a directory", Kind::Directory, 1, {"A.LEV A.APK", "Dos error #5 while processing A.LEV"}},
        {"not a program", Kind::NotAProgram, 1, {"A.LEV A.APK", "Dos error #5 while processing A.LEV"}},
        {"a compressor that fails", Kind::Fails, 1, {"A.LEV A.APK", "Error: APACK.EXE failed on A.LEV (exit status 7)"}},
        // The compressed file an earlier run left, unchanged, is no output of this run.
        {"a compressor that writes nothing, leaving an old A.APK", Kind::WritesNothing, 1,
         {"A.LEV A.APK", "Error: APACK.EXE failed on A.LEV (no output file)"}},
        {"a compressor that Ctrl-C ended", Kind::Interrupted, 255, {"A.LEV A.APK"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        if (row.kind == Kind::Directory) fs::create_directory(dir / "APACK.EXE");
        if (row.kind == Kind::NotAProgram) dir.Write("APACK.EXE", "\x01\x02 not a program\r\n");
        if (row.kind == Kind::Fails) PutCompressor(dir, "exit 7");
        if (row.kind == Kind::WritesNothing) {
            PutCompressor(dir, "exit 0");
            dir.Write("A.APK", "Pold");
        }
        if (row.kind == Kind::Interrupted) PutCompressor(dir, "interrupt");
        dir.Write("A.LEV", "a");
        dir.Write("B.LEV", "b");
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, CrLf(row.lines));
        EXPECT_FALSE(dir.Has(Joined));
    }
}

TEST(WindowsRows, ApackReplacesAnExistingOutputAndTakesWideNames) {
    TempDir dir;
    dir.Write("in.lev", "abcabcabcabc");
    dir.Write("out.apk", "an older output");
    const std::string cafe = "caf\xC3\xA9.apk";
    // The first name already exists and the second does not, so both replacing and creating are
    // covered.
    for (const std::string& output : {std::string("out.apk"), cafe}) {
        SCOPED_TRACE(output);
        RunResult run = RunTool("apack", {"in.lev", output}, dir.Path());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
    }
    // Both outputs hold the same stream, and no file of the replacing is left beside them.
    std::ifstream wide(fs::path(dir.Path()) / fs::path(u8"caf\u00E9.apk"), std::ios::binary);
    // Read through the wide name, since a narrow path would be taken in the ANSI code page.
    std::string stream((std::istreambuf_iterator<char>(wide)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dir.Read("out.apk"), stream);
    EXPECT_NE(stream, "an older output");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) files += entry.is_regular_file() ? 1u : 0u;
    // The three are in.lev and the two outputs; a temporary file left behind would make four.
    EXPECT_EQ(files, 3u);
    // Equal outputs could still be equally wrong, so one is unpacked and compared with the input.
    RunResult back = RunTool("apack", {"-d", "out.apk", "back.lev"}, dir.Path());
    EXPECT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(dir.Read("back.lev"), "abcabcabcabc");

    // Started without standard handles, it works on NUL in their place.
    RunOptions none;
    none.closedHandles = {0, 1, 2};
    EXPECT_EQ(RunTool("apack", {"in.lev", "bare.apk"}, dir.Path(), none).status, 0);
    EXPECT_EQ(dir.Read("bare.apk"), stream);
}

TEST(WindowsRows, ExhaustedMemoryEndsTheToolWith203) {
    TempDir dir;
    RunResult run = RunProgram(Probe(), {"memory"}, dir.Path());
    // "asking" must still come out although memory has run out, and no "got" line may follow it.
    ExpectFatalStop(run, {"asking"}, 203);
}

TEST(WindowsRows, AReadOnlyBinaryIsAccessDenied) {
    TempDir dir;
    dir.Write("game.bin", "0123456789");
    dir.Write("data.vlx", "vlx");
    ASSERT_TRUE(SetFileAttributesW(fs::path(dir / "game.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    bool enforced = ReadOnlyIsEnforced(dir / "game.bin");
    // Declared out here because the tool has to run while the file is read-only, but its result is
    // checked only after the attribute is cleared and the skip is decided.
    RunResult run;
    if (enforced) run = RunTool("vlxpatch", {"game.bin", "2", "data.vlx"}, dir.Path());
    SetFileAttributesW(fs::path(dir / "game.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!enforced) GTEST_SKIP() << ReadOnlyNotEnforced;
    ExpectFatalStop(run, {"VLXPATCH v1.0 by Norvane", "Adding VLX to game.bin at offset 2:"}, 5);
    // The refused run must leave the file's bytes as they were.
    EXPECT_EQ(dir.Read("game.bin"), "0123456789");
}

TEST(WindowsRows, CtrlCEndsTheToolWith255AfterTheBufferedTextOnce) {
    for (const char* mode : {"blocked", "computing"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        RunResult run = RunProgram(Probe(), {mode}, dir.Path());
        EXPECT_EQ(run.status, 255);
        // The exact match covers three things: the held line is written at the interrupt, it is
        // not written twice, and the probe never gets to "not interrupted".
        EXPECT_EQ(run.output, CrLf({"before"}));
    }
}

TEST(WindowsRows, RowsThatCannotBeMadeHere) {
    // Said once, so that a reader of the run sees what the Windows rows leave out.
    GTEST_SKIP() << "a full disk (no device is always full on Windows: NUL takes every write), Ctrl-C from a "
                    "real console (wine delivers no console control event to a test's child; the rows above "
                    "call the handler as the console would) and the limits, users and mounts of the POSIX "
                    "matrix cannot be made under wine; check them on real Windows";
}

}  // namespace
