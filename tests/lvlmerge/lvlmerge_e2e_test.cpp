// The level joiner run for real in a scratch directory, with a fake compressor of a known, reversible
// transform (a "P" in front of the level's bytes), so the joiner is tested apart from the real one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_bytes.h"
#include "tool_runner.h"

namespace {

// The destination's extension is neither .LEV nor .APK, so it is not taken for an input of either
// phase.
const std::string Joined = "JOINED.BIN";
// A joined file is this magic, then for each entry a 16-bit size with the low byte first and the
// entry's bytes, then the end marker.
const std::string Magic = "TSRL";
// The count is needed: a string built from a plain "\0" literal stops at the first zero byte and
// would be empty.
const std::string EndMarker(4, '\0');

// Compresses by putting "P" in front of the level's bytes.
const std::string PlainCompressor = "#!/bin/sh\n{ printf 'P'; cat \"$1\"; } > \"$2\"\n";
// The same, noting each call, its two arguments apart, in calls.txt.
const std::string FakeCompressor =
    "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> calls.txt\n{ printf 'P'; cat \"$1\"; } > \"$2\"\n";

// Gives false when the script cannot be made executable: the caller asserts it, so a test stops there.
[[nodiscard]] bool WriteCompressor(const TempDir& dir, const std::string& script,
                                   const std::string& name = "APACK.EXE") {
    dir.Write(name, script);
    return chmod((dir / name).c_str(), 0755) == 0;
}

// The cast keeps 16 bits, so a size of 65536 would turn into 0; callers stay at 65535 or below.
std::string SizeWord(std::size_t size) { return Le16(static_cast<std::uint16_t>(size)); }

// For example, "abc" becomes the bytes 03 00 followed by "abc".
std::string Entry(const std::string& bytes) { return SizeWord(bytes.size()) + bytes; }

// Entries keep the order given, so callers list them in the order the tool must join them.
// JoinedFile({"", "f"}) gives the magic, 00 00 for the empty entry, 01 00 and "f", then the four
// zero bytes.
std::string JoinedFile(const std::vector<std::string>& entries) {
    std::string joined = Magic;
    for (const std::string& entry : entries) joined += Entry(entry);
    return joined + EndMarker;
}

// A set makes the comparison independent of the order in which the directory is listed. It holds
// names only, so changed contents need a check of their own.
std::set<std::string> Names(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The line is 14 characters of "Runtime error ", a three-digit code, 13 characters that are not
// compared, and ".\r\n" from position 30: 14 + 3 + 13 + 3 = 33.
bool IsReportLine(const std::string& text, const std::string& code) {
    return text.size() == 33 && text.substr(0, 17) == "Runtime error " + code && text.substr(30) == ".\r\n";
}

// A level and a working compressor are present, so a run that went on to compress would leave
// CASTLE.APK and calls.txt behind and change the set of names.
TEST(LvlMerge, PrintsItsUsageWithoutAnArgument) {
    TempDir dir;
    ASSERT_TRUE(WriteCompressor(dir, FakeCompressor));
    dir.Write("CASTLE.LEV", "#");
    RunResult run = RunTool("lvlmerge", {}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, CrLf({"Tessarel Level Joiner v1.0 by Norvane",
                                "Will search current dir for .LEV files, compress them with APACK.EXE",
                                "and join the compressed files on a single binary.", "Usage: LVLMERGE <dest>"}));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"APACK.EXE", "CASTLE.LEV"}));
}

// There are no level files here, so no compressor has to exist: its absence only matters once
// there is a level to hand over.
TEST(LvlMerge, JoinsCompressedFilesBehindTheMagic) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> packed;  // compressed files already there
        std::string joined;
    };
    const Case cases[] = {
        {"an empty directory", {}, Magic + EndMarker},
        {"two files of 3 and 5 bytes", {{"A.APK", "abc"}, {"B.APK", "defgh"}},
         Magic + SizeWord(3) + "abc" + SizeWord(5) + "defgh" + EndMarker},
        {"an empty compressed file", {{"E.APK", ""}, {"F.APK", "f"}}, JoinedFile({"", "f"})},
        {"one chunk, two chunks and a byte, the largest entry",
         {{"C1.APK", SeededBytes(2048, 1)}, {"C2.APK", SeededBytes(4097, 2)}, {"C3.APK", SeededBytes(65535, 3)}},
         JoinedFile({SeededBytes(2048, 1), SeededBytes(4097, 2), SeededBytes(65535, 3)})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        for (const auto& [name, bytes] : row.packed) dir.Write(name, bytes);
        // An existing destination is truncated and written anew.
        dir.Write(Joined, std::string(70000, 'x'));
        // The second argument has no effect. The 70000 old bytes are longer than the results of
        // the first three cases, so a destination that was not truncated would show a tail of "x".
        RunResult run = RunTool("lvlmerge", {Joined, "ignored"}, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(dir.Read(Joined), row.joined);
    }
}

TEST(LvlMerge, CompressesEveryLevelFileAndJoinsInNameOrder) {
    TempDir dir;
    ASSERT_TRUE(WriteCompressor(dir, FakeCompressor));
    // Mixed-case names: the order folds letters to upper case ("_" above the letters), whatever the
    // order of the directory listing.
    const std::vector<std::string> levels = {"b.lev", "A_B.LEV", "C.lev", "a2.LEV", "AB.LEV", "A.LEV"};
    // Each level holds its own name, so the joined bytes show which entry landed where: "level
    // A.LEV" must come out as "Plevel A.LEV".
    for (const std::string& name : levels) dir.Write(name, "level " + name);
    dir.Write("my level.lev", "spaced");
    // A compressed file left from an earlier run, with no level file, joins at its place in the order;
    // a stale one of a level is replaced by the compressor.
    dir.Write("OLD.APK", "old");
    // C.lev compresses into this same name, so "stale" must be overwritten before the join and
    // appear nowhere in the result.
    dir.Write("C.APK", "stale");
    // The star would match this name too, yet names that start with a dot are skipped: it is
    // neither printed nor compressed.
    dir.Write(".hidden.lev", "never");
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, CrLf({"A.LEV A.APK", "a2.LEV a2.APK", "AB.LEV AB.APK", "A_B.LEV A_B.APK", "b.lev b.APK",
                                "C.lev C.APK", "my level.lev my level.APK"}));
    // The bar between the arguments shows that "my level.lev" arrived as one argument, which the
    // printed text alone cannot tell because it also uses a space.
    EXPECT_EQ(dir.Read("calls.txt"), "A.LEV|A.APK\na2.LEV|a2.APK\nAB.LEV|AB.APK\nA_B.LEV|A_B.APK\nb.lev|b.APK\n"
                                     "C.lev|C.APK\nmy level.lev|my level.APK\n");
    // The second phase sorts the .APK names in the same way, so "old" comes last: OLD.APK sorts
    // after "my level.APK". It has no "P" because no compressor touched it.
    EXPECT_EQ(dir.Read(Joined), JoinedFile({"Plevel A.LEV", "Plevel a2.LEV", "Plevel AB.LEV", "Plevel A_B.LEV",
                                            "Plevel b.lev", "Plevel C.lev", "Pspaced", "old"}));
}

// Only the lower-case file exists, so on a case-sensitive file system opening "APACK.EXE" directly
// would fail; the tool has to look the name up in the directory.
TEST(LvlMerge, FindsTheCompressorIgnoringCase) {
    TempDir dir;
    ASSERT_TRUE(WriteCompressor(dir, FakeCompressor, "apack.exe"));
    dir.Write("CASTLE.LEV", "#@$.#");
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, CrLf({"CASTLE.LEV CASTLE.APK"}));
    EXPECT_EQ(dir.Read(Joined), JoinedFile({"P#@$.#"}));
}

// All rows fail on the first of two levels. A compressor that cannot be started gives a Dos error
// line with the start status, 2 or 5; one that started but went wrong gives a line with the exit
// status, the signal or the lack of an output file. The command text is printed before the start,
// so it comes first in each case.
TEST(LvlMerge, StopsBeforeTheDestinationWhenTheCompressorFails) {
    struct Case {
        const char* name;
        std::string compressor;  // empty: there is no APACK.EXE
        mode_t mode;
        std::string lastLine;
    };
    const Case cases[] = {
        {"no compressor", "", 0755, "Dos error #2 while processing A.LEV"},
        {"a compressor that cannot be executed", FakeCompressor, 0644, "Dos error #5 while processing A.LEV"},
        {"a compressor that fails", "#!/bin/sh\necho partial > \"$2\"\nexit 3\n", 0755,
         "Error: APACK.EXE failed on A.LEV (exit status 3)"},
        {"a compressor that leaves no file", "#!/bin/sh\nexit 0\n", 0755,
         "Error: APACK.EXE failed on A.LEV (no output file)"},
        {"a compressor that is killed", "#!/bin/sh\nkill -TERM $$\n", 0755,
         "Error: APACK.EXE failed on A.LEV (signal 15)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // With no script there is no file to set a mode on, and the row's mode goes unused.
        if (!row.compressor.empty()) {
            dir.Write("APACK.EXE", row.compressor);
            ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), row.mode), 0);
        }
        dir.Write("A.LEV", "a");
        dir.Write("B.LEV", "b");
        // These old bytes must survive, which shows that the destination is not even opened for
        // writing until every level has been compressed.
        dir.Write(Joined, "kept");
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        EXPECT_EQ(run.status, 1);
        // The level after the failing one is never handed over.
        EXPECT_EQ(run.output, CrLf({"A.LEV A.APK", row.lastLine}));
        EXPECT_EQ(dir.Read(Joined), "kept");
    }
}

// Here the compressor sends the signal to itself and the tool receives none. INT and QUIT count as
// the user's wish to stop, so no error line is printed and the status is 255, unlike the TERM case
// above, which is reported as a failure with status 1.
TEST(LvlMerge, ACompressorEndedByAKeyboardInterruptEndsTheToolWith255) {
    for (const char* signal : {"INT", "QUIT"}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        ASSERT_TRUE(WriteCompressor(dir, std::string("#!/bin/sh\nkill -") + signal + " $$\n"));
        dir.Write("A.LEV", "a");
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        // The tool must exit by itself with a status, not die of the signal.
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, CrLf({"A.LEV A.APK"}));
        EXPECT_FALSE(dir.Has(Joined));
    }
}

// A keyboard interrupt sent to the tool alone (the terminal would send it to the compressor too) is
// kept while the compressor runs: the compressor finishes, and the tool ends with 255 before phase 2.
// The compressor sends it itself, once the tool sleeps waiting for it (one that came while the tool
// was still starting it would go on to the compressor, as a terminal's would), and then does its work.
TEST(LvlMerge, AKeyboardInterruptWhileTheCompressorRunsEndsTheToolOnceTheCompressorHasEnded) {
    for (const char* signal : {"INT", "QUIT"}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        // $PPID is the tool itself, since it starts the compressor without a shell in between. The
        // loop waits until /proc shows the tool in state S, sleeping. substr(10) drops the
        // "#!/bin/sh\n" of the plain compressor, whose body then follows the kill in the same
        // script.
        ASSERT_TRUE(WriteCompressor(dir, std::string("#!/bin/sh\n"
                                                     "until grep -q '^State:[[:space:]]*S' /proc/$PPID/status; do :; done\n"
                                                     "kill -") + signal + " $PPID\n" + PlainCompressor.substr(10)));
        dir.Write("A.LEV", "a");
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, CrLf({"A.LEV A.APK"}));
        // The output is complete, "P" and the level's "a", although it was written after the
        // signal: the tool waited for the compressor and did not leave at once.
        EXPECT_EQ(dir.Read("A.APK"), "Pa");
        EXPECT_FALSE(dir.Has(Joined));
    }
}

// The destination has the extension of the files to join, so it must be left out of the search
// results; otherwise its 5000 old bytes would become an entry. "joined.apk" is written into the
// existing JOINED.APK, so the name is matched without regard to case.
TEST(LvlMerge, NeverJoinsTheDestinationIntoItself) {
    for (const std::string destination : {"JOINED.APK", "joined.apk"}) {
        SCOPED_TRACE(destination);
        TempDir dir;
        dir.Write("A.APK", "abc");
        dir.Write("JOINED.APK", std::string(5000, 'j'));
        dir.Write("Z.APK", "z");
        RunResult run = RunTool("lvlmerge", {destination}, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(dir.Read("JOINED.APK"), JoinedFile({"abc", "z"}));
    }
}

// All clashes are found by comparing names while ignoring case, before the first compressor start.
// "A.lev" and "a.LEV" give A.APK and a.APK, which count as one file, and the message uses the
// compressed name of the level that sorts first.
TEST(LvlMerge, RefusesOneFileInTwoRolesBeforeAnythingRuns) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // besides the compressor
        std::string destination;
        std::string line;
    };
    const Case cases[] = {
        {"a destination that is a level's compressed file, in other letter case",
         {{"a.lev", "a"}, {"b.lev", "b"}}, "A.apk", "Error: A.apk is the compressed file of a.lev"},
        {"a destination that is a stale compressed file of a level", {{"a.lev", "a"}, {"a.APK", "stale"}}, "A.apk",
         "Error: A.apk is the compressed file of a.lev"},
        {"a destination that is a level file", {{"a.lev", "a"}, {"b.lev", "b"}}, "B.LEV",
         "Error: B.LEV is the level file b.lev"},
        {"a destination that is the compressor", {{"a.lev", "a"}}, "apack.exe", "Error: apack.exe is the compressor APACK.EXE"},
        {"the compressor, with no level to compress", {}, "APACK.EXE", "Error: APACK.EXE is the compressor APACK.EXE"},
        {"two level files that differ in the case of their extension", {{"a.LEV", "A"}, {"a.lev", "a"}}, Joined,
         "Error: a.LEV and a.lev compress into the same file a.APK"},
        {"two level files whose compressed names differ in case only", {{"A.lev", "A"}, {"b.lev", "b"}, {"a.LEV", "a"}},
         Joined, "Error: A.lev and a.LEV compress into the same file A.APK"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ASSERT_TRUE(WriteCompressor(dir, FakeCompressor));
        for (const auto& [name, bytes] : row.files) dir.Write(name, bytes);
        // Taken once all input files are in place, so any later difference comes from the run.
        const std::set<std::string> before = Names(dir);
        RunResult run = RunTool("lvlmerge", {row.destination}, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CrLf({row.line}));
        // Nothing ran (no calls.txt) and nothing was written.
        EXPECT_EQ(Names(dir), before);
        // Equal names do not rule out an overwritten file, so the bytes are compared as well.
        for (const auto& [name, bytes] : row.files) EXPECT_EQ(dir.Read(name), bytes) << name;
        EXPECT_EQ(dir.Read("APACK.EXE"), FakeCompressor);
    }
}

// A level file that the compressor would take for options or that Windows opens as a device is
// refused before anything runs, wherever it comes in the name order; names that only look alike
// are compressed.
TEST(LvlMerge, RefusesALevelFileTheCompressorCannotBeGivenByName) {
    struct Case {
        std::string level;
        std::string line;  // empty: compressed and joined
    };
    const Case cases[] = {
        {"-chapter2.lev", "Error: -chapter2.lev would be an option to APACK.EXE"},
        {"--help.LEV", "Error: --help.LEV would be an option to APACK.EXE"},
        {"aux.lev", "Error: aux.lev is a device name"},
        {"COM1.lev", "Error: COM1.lev is a device name"},
        {"lpt1.LEV", "Error: lpt1.LEV is a device name"},
        {"nul.lev", "Error: nul.lev is a device name"},
        {"Con.Old.lev", "Error: Con.Old.lev is a device name"},
        {"x-1.lev", ""},
        {"COM10.lev", ""},
        {"console.lev", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.level);
        TempDir dir;
        ASSERT_TRUE(WriteCompressor(dir, FakeCompressor));
        dir.Write("A.LEV", "a");
        dir.Write(row.level, "mine");
        dir.Write("Z.LEV", "z");
        const std::set<std::string> before = Names(dir);
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        if (row.line.empty()) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_NE(dir.Read(Joined).find("Pmine"), std::string::npos);
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CrLf({row.line}));
        // Nothing ran (no calls.txt) and nothing was written.
        EXPECT_EQ(Names(dir), before);
    }
}

// A compressed file the compressor did not write in this run (one left from an earlier run, the same
// file with the same size and time) is a failed compression, as a missing one is. The old file is
// dated in the past, so a file the compressor writes anew, in place and of the same size, differs.
TEST(LvlMerge, JoinsOnlyACompressedFileThatItsCompressorWroteInThisRun) {
    struct Case {
        const char* name;
        std::string compressor;
        int status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a compressor that writes nothing, leaving the old file", "#!/bin/sh\nexit 0\n", 1,
         {"A.LEV A.APK", "Error: APACK.EXE failed on A.LEV (no output file)"}},
        {"a compressor that only reads the old file", "#!/bin/sh\ncat \"$2\" > /dev/null\n", 1,
         {"A.LEV A.APK", "Error: APACK.EXE failed on A.LEV (no output file)"}},
        {"a compressor that writes the old file anew in place, of the same size", PlainCompressor, 0,
         {"A.LEV A.APK", "B.LEV B.APK"}},
        {"a compressor that renames a new file over the old one",
         "#!/bin/sh\n{ printf P; cat \"$1\"; } > new.tmp && mv new.tmp \"$2\"\n", 0, {"A.LEV A.APK", "B.LEV B.APK"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ASSERT_TRUE(WriteCompressor(dir, row.compressor));
        dir.Write("A.LEV", "a");
        dir.Write("B.LEV", "b");
        dir.Write("A.APK", "Px");
        dir.Write("B.APK", "Py");
        const timespec past[2] = {{946684800, 0}, {946684800, 0}};
        for (const char* old : {"A.APK", "B.APK"}) ASSERT_EQ(utimensat(AT_FDCWD, (dir / old).c_str(), past, 0), 0);
        dir.Write(Joined, "kept");
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, CrLf(row.lines));
        EXPECT_EQ(dir.Read(Joined), row.status == 0 ? JoinedFile({"Pa", "Pb"}) : "kept");
    }
}

// An entry's size has 16 bits, so 65535 is the most it can tell. The error comes while the
// destination is being written: the entry before stays, but there is no end marker, so the file
// left behind is incomplete.
TEST(LvlMerge, RefusesACompressedFileTooBigForItsSize) {
    TempDir dir;
    dir.Write("A.APK", "abc");
    dir.Write("BIG.APK", SeededBytes(65536, 4));
    dir.Write("C.APK", "c");
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, CrLf({"Error: BIG.APK is too big to join (65536 bytes, at most 65535)"}));
    // No entry for it and none after it.
    EXPECT_EQ(dir.Read(Joined), Magic + Entry("abc"));
}

TEST(LvlMerge, JoinsAReadOnlyCompressedFile) {
    TempDir dir;
    dir.Write("A.APK", "abc");
    ASSERT_EQ(chmod((dir / "A.APK").c_str(), 0444), 0);
    RunOptions options;
    // An unprivileged user, for whom a read-only file really is read-only.
    if (geteuid() == 0) {
        // Root may write to files in spite of their permission bits, which would hide an attempt
        // to open the input for writing. The other user also has to create JOINED.BIN, hence the
        // open mode of the directory.
        options.uid = 65534;
        ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    }
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path(), options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.Read(Joined), JoinedFile({"abc"}));
}

// With the limit of 10 bytes, the magic takes 4 and the entry "Pbc" takes 2 + 3, which makes 9.
// One byte is left, so only the low byte of the next size, 05, still reaches the file.
TEST(LvlMerge, StopsWithTheCodeOfAFailingDestination) {
    struct Case {
        const char* name;
        std::string destination;
        long fileSizeLimit;
        std::string code;
        std::string leftBytes;  // what the destination holds afterwards
    };
    const Case cases[] = {
        {"a destination in a missing directory", "nowhere/JOINED.BIN", -1, "003", ""},
        {"a full device", "/dev/full", -1, "101", ""},
        {"a file size limit", Joined, 10, "101", Magic + Entry("Pbc") + SizeWord(5).substr(0, 1)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ASSERT_TRUE(WriteCompressor(dir, PlainCompressor));
        dir.Write("A.LEV", "bc");
        dir.Write("B.APK", "defgh");
        RunOptions options;
        options.fileSizeLimit = row.fileSizeLimit;
        RunResult run = RunTool("lvlmerge", {row.destination}, dir.Path(), options);
        // The exit status equals the code in the report: "003" is read as decimal 3.
        EXPECT_EQ(run.status, std::stoi(row.code));
        // Phase 1 has run in full before the destination is created.
        ASSERT_EQ(run.output.substr(0, 13), "A.LEV A.APK\r\n");
        EXPECT_TRUE(IsReportLine(run.output.substr(13), row.code)) << run.output;
        // The other two destinations leave nothing to read back: one was never created and the
        // other is a device.
        if (row.destination == Joined) {
            EXPECT_EQ(dir.Read(Joined), row.leftBytes);
        }
    }
}

// The result is the same as for a destination that cannot be created: code 003 after a full first
// phase. A name cut to a shorter one must not reach another file either, so the prepared files are
// checked for changes.
TEST(LvlMerge, ADestinationNameOfMoreThan255CharactersNamesNoFile) {
    TempDir dir;
    ASSERT_TRUE(WriteCompressor(dir, PlainCompressor));
    dir.Write("A.LEV", "bc");
    const TempDir::LongNames names = dir.WriteLongNames(".BIN");
    RunResult run = RunTool("lvlmerge", {names.whole}, dir.Path());
    EXPECT_EQ(run.status, 3);
    ASSERT_EQ(run.output.substr(0, 13), "A.LEV A.APK\r\n");
    EXPECT_TRUE(IsReportLine(run.output.substr(13), "003")) << run.output;
    EXPECT_TRUE(dir.Untouched(names));
}

#ifdef SUITE_HAS_APACK
// A level of the largest size, 18 rows of 20 characters.
std::string BigRoom() {
    // Sixteen open rows between two walls make the 18 rows. The title is inserted last so that it
    // stands above the top wall.
    std::vector<std::string> rows(16, "#" + std::string(18, ' ') + "#");
    rows.insert(rows.begin(), std::string(20, '#'));
    rows.push_back(std::string(20, '#'));
    rows.insert(rows.begin(), "; Big Room");
    return CrLf(rows);
}

// Our own compressor takes "-chapter2.lev" for its options (h prints its help, status 0, nothing
// written): the level is refused before the compressor starts, and the draft an earlier run left as
// -chapter2.APK never goes into a joined file.
TEST(LvlMerge, RefusesALevelThatTheRealCompressorTakesForOptions) {
    TempDir dir;
    std::filesystem::copy_file(ToolPath("apack"), dir / "APACK.EXE");
    ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), 0755), 0);
    dir.Write("-chapter2.lev", CrLf({"#####", "#@$.#", "#####"}));
    dir.Write("-chapter2.APK", "old draft");
    dir.Write("chapter1.lev", CrLf({"###", "#@#", "###"}));
    const std::set<std::string> before = Names(dir);
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, CrLf({"Error: -chapter2.lev would be an option to APACK.EXE"}));
    EXPECT_EQ(Names(dir), before);
    EXPECT_EQ(dir.Read("-chapter2.APK"), "old draft");
}

TEST(LvlMerge, EveryEntryOfTheRealCompressorDecodesToItsLevel) {
    TempDir dir;
    std::filesystem::copy_file(ToolPath("apack"), dir / "APACK.EXE");
    ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), 0755), 0);
    const std::vector<std::pair<std::string, std::string>> levels = {
        {"00000001.lev", CrLf({"; First Steps", "#####", "#@$.#", "#####"})},
        {"00000002.lev", CrLf({" ####", " #  #", "##$ #", "#@ .#", "#####"})},
        {"00000003.lev", BigRoom()},
    };
    for (const auto& [name, bytes] : levels) dir.Write(name, bytes);
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string joined = dir.Read(Joined);
    ASSERT_EQ(joined.substr(0, 4), Magic);
    std::size_t at = 4;
    for (const auto& [name, bytes] : levels) {
        SCOPED_TRACE(name);
        ASSERT_LE(at + 2, joined.size());
        std::size_t size = std::size_t{static_cast<unsigned char>(joined[at])} | std::size_t{static_cast<unsigned char>(joined[at + 1])} << 8;
        ASSERT_LE(at + 2 + size, joined.size());
        dir.Write("entry.bin", joined.substr(at + 2, size));
        RunResult decoded = RunProgram(ToolPath("apack"), {"-d", "entry.bin", "decoded.lev"}, dir.Path());
        ASSERT_EQ(decoded.status, 0) << decoded.output;
        EXPECT_EQ(dir.Read("decoded.lev"), bytes);
        at += 2 + size;
    }
    EXPECT_EQ(joined.substr(at), EndMarker);
}

// A level of 150 rows drawn by a fixed random walk: long enough that the compressor's levels give
// different streams.
std::string DrawnLevel() {
    std::vector<std::string> rows;
    std::uint32_t state = 2024;
    for (int row = 0; row < 150; ++row) {
        std::string line(20, ' ');
        for (char& c : line) {
            state = state * 1103515245u + 12345u;
            c = " #.$@"[(state >> 16) % 5];
        }
        rows.push_back(line);
    }
    return CrLf(rows);
}

// APACK_LEVEL reaches the compressor through the joiner, whose call and console stay the same: each
// entry is the stream of that level, the one apack itself writes with the level as an option.
TEST(LvlMerge, TheRealCompressorTakesItsLevelFromTheEnvironment) {
    TempDir dir;
    std::filesystem::copy_file(ToolPath("apack"), dir / "APACK.EXE");
    ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), 0755), 0);
    dir.Write("00000001.lev", DrawnLevel());
    RunResult alone = RunTool("lvlmerge", {Joined}, dir.Path());
    ASSERT_EQ(alone.status, 0) << alone.output;
    std::string defaultJoined = dir.Read(Joined);
    for (const char* level : {"1", "9"}) {
        SCOPED_TRACE(level);
        RunResult packed = RunProgram(ToolPath("apack"), {std::string("-") + level, "-c", "00000001.lev"}, dir.Path());
        ASSERT_EQ(packed.status, 0);
        std::filesystem::remove(dir / Joined);
        setenv("APACK_LEVEL", level, 1);
        RunResult run = RunTool("lvlmerge", {Joined}, dir.Path());
        unsetenv("APACK_LEVEL");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, alone.output);
        EXPECT_EQ(dir.Read(Joined), JoinedFile({packed.output}));
        if (std::string(level) == "1") {
            EXPECT_NE(dir.Read(Joined), defaultJoined);
        }
    }
}
#endif

}  // namespace

namespace {

// A level cut while the real compressor reads it (the shrink shim, which the compressor inherits):
// apack refuses it, so the joined file never holds a truncated level.
TEST(LvlMerge, ALevelCutWhileTheCompressorReadsItStopsTheJoin) {
    TempDir dir;
    std::filesystem::copy_file(ToolPath("apack"), dir / "APACK.EXE");
    ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), 0755), 0);
    dir.Write("00000001.lev", BigRoom());
    RunOptions options;
    options.shrinkFile = "00000001.lev";
    options.shrinkTo = 20;
    RunResult run = RunTool("lvlmerge", {Joined}, dir.Path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Error: APACK.EXE failed on 00000001.lev (exit status 2)"), std::string::npos) << run.output;
    EXPECT_FALSE(dir.Has(Joined));
}

}  // namespace
