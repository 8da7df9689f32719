// cat and diff as a user meets them, and "-" for an input on standard input, fed through a real pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "byte_source.h"
#include "decoder.h"
#include "encoder.h"
#include "image_diff.h"
#include "image_reader.h"
#include "layout_inference.h"
#include "pipe_feeder.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

using namespace std::string_literals;

namespace {

using namespace vlxinfo_test;

// The program run with standard input on a pipe that the runner fills: read once, never sought.
RunResult RunOnPipe(const std::vector<std::string>& words, const std::string& input, const TempDir& dir,
                    RunOptions options = {}) {
    // The input goes through a file because RunOptions takes a path. That file could be sought, so
    // stdinPipe is what makes the program meet a real pipe.
    std::string source = dir / "input.bytes";
    WriteFileBytes(source, input);
    options.stdinPath = source;
    options.stdinPipe = true;
    RunResult result = RunTool("vlxinfo", words, dir.Path(), options);
    // Removed again so that later steps do not find it among the files of the test's directory.
    std::filesystem::remove(source);
    return result;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text does not loop. from must not be empty, as an empty string is found at every position.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// Gives the bare packed stream. Joined() below puts the length in front, so tests can hand it
// malformed streams such as "\xff" as well.
std::string Packed(const std::string& level) {
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    return {packed.begin(), packed.end()};
}

// Every byte after the first as a literal: the same level, packed otherwise.
std::string PackedAsLiterals(const std::string& level) {
    // Encode takes the first byte without a token, so one token fewer than there are bytes is
    // needed. The level must not be empty, or size() - 1 wraps round.
    std::vector<apack::Token> literals(level.size() - 1);
    std::vector<std::uint8_t> packed = apack::Encode({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()}, literals);
    return {packed.begin(), packed.end()};
}

// Without the end marker the file stops right after its last entry, which is how the tests make a
// cut-off file.
std::string Joined(const std::vector<std::string>& packedLevels, bool endMarker = true) {
    std::string file = "TSRL";
    for (const std::string& packed : packedLevels) file += Le16(static_cast<std::uint16_t>(packed.size())) + packed;
    return endMarker ? file + std::string(4, '\0') : file;
}

std::int64_t DifferentBytes(const std::string& a, const std::string& b) {
    std::int64_t count = 0;
    // Compares the common length only; a longer tail on one side is not counted. This is how diff
    // counts too: a file resized from 100 to 120 bytes can have at most 100 bytes that differ.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
    return count;
}

// 20 files of 50000 bytes, each at a bank start: the image runs past 1 MiB, and F15.BIN across it.
std::vector<ImageFile> LargeFiles(unsigned seed) {
    std::vector<ImageFile> files;
    for (int i = 0; i < 20; ++i) {
        // Room for the 12 characters of a stored name, eight and ".BIN", and the terminating zero.
        char name[13];
        std::snprintf(name, sizeof name, "F%02d     .BIN", i);
        // A seed of its own for each file keeps the contents apart, so bytes taken from the wrong
        // file would show.
        files.push_back({name, SeededBytes(50000, seed + static_cast<unsigned>(i))});
    }
    return files;
}

TEST(VlxInfoStandardInput, APipeIsReadOnceWholeAndThenAtRandom) {
    std::string bytes = SeededBytes((std::size_t{5} << 19) + 3, 7);  // 2.5 MiB and 3 bytes: chunks and a part
    // The empty input checks that a pipe closed without a byte is a valid source of size 0, not a
    // failure.
    for (const std::string& input : {bytes, std::string()}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // The stream takes over the read end, so fclose below closes that descriptor too.
        std::FILE* stream = fdopen(ends[0], "rb");
        ASSERT_NE(stream, nullptr);
        vlxinfo::FileSource source;
        {
            // The large input does not fit in a pipe's buffer, so it must be written while Take
            // reads; writing it all first would block for good. The inner scope ends the feeder
            // before the stream is closed.
            PipeFeeder feeder(ends[1], input);
            ASSERT_TRUE(source.Take(stream)) << source.Failure();
        }
        std::fclose(stream);
        ASSERT_EQ(source.Size(), static_cast<std::int64_t>(input.size()));
        const std::int64_t mib = std::int64_t{1} << 20;
        // The places straddle the 1 MiB and 2 MiB marks, start right on the second and end with
        // the last byte. They are read after the stream is closed, so the bytes must come from
        // what Take kept.
        for (std::int64_t at : {std::int64_t{0}, mib - 5, 2 * mib - 1, 2 * mib, source.Size() - 9}) {
            // Leaves out places where 9 bytes do not fit; for the empty input that is every one of
            // them.
            if (at < 0 || at + 9 > source.Size()) continue;
            std::vector<std::uint8_t> got(9);
            ASSERT_TRUE(source.Read(at, got)) << at;
            EXPECT_EQ(std::string(got.begin(), got.end()), input.substr(static_cast<std::size_t>(at), 9)) << at;
        }
        std::vector<std::uint8_t> all(input.size());
        ASSERT_TRUE(source.Read(0, all));
        EXPECT_TRUE(std::equal(all.begin(), all.end(), input.begin(), [](std::uint8_t x, char y) { return x == static_cast<std::uint8_t>(y); }));
        std::vector<std::uint8_t> past(1);
        // Even one byte past the end makes Read fail rather than return a short result.
        EXPECT_FALSE(source.Read(source.Size(), past));
    }
}

TEST(VlxInfoStandardInput, EveryCommandReadsItsInputFromAPipeAsFromTheFile) {
    TempDir dir;
    std::string image = MakeImage(LargeFiles(1));
    std::vector<ImageFile> other = LargeFiles(1);
    // One flipped bit in F15.BIN, so that the two diff cases have a change to report in the file
    // that lies across 1 MiB.
    other[15].bytes[30000] ^= 1;
    dir.Write("D.VLX", image);
    dir.Write("E.VLX", MakeImage(other));
    std::string level = "; Only\r\n#@#\r\n";
    dir.Write("L.TSR", Joined({Packed(level)}));
    const std::string file = dir / "D.VLX";
    struct Case {
        std::vector<std::string> words;  // "-" for the input
        std::string input;
    };
    const std::vector<Case> cases = {
        {{"list", "-"}, "D.VLX"},           {{"list", "-", "--json"}, "D.VLX"}, {{"map", "-"}, "D.VLX"},
        {{"check", "-"}, "D.VLX"},          {{"cat", "-", "F15.BIN"}, "D.VLX"}, {{"diff", "-", dir / "E.VLX"}, "D.VLX"},
        {{"diff", dir / "E.VLX", "-"}, "D.VLX"}, {{"levels", "-", "--show", "1"}, "L.TSR"},
        {{"levels", "-", "--json"}, "L.TSR"},
        // Read twice, to try every name before writing: the pipe was read once, into memory.
        {{"levels", "-", dir / "levels", "--force"}, "L.TSR"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words[0] + " " + test.words[1]);
        std::vector<std::string> named = test.words;
        // The same command with the real path in place of "-" gives the expected result, so the
        // table needs no outputs of its own.
        for (std::string& word : named) {
            if (word == "-") word = dir / test.input;
        }
        // This run comes first and already writes the level files into dir / "levels"; --force in
        // that case lets the piped run write them again.
        ToolRun expected = RunInProcess(named);
        RunResult piped = RunOnPipe(test.words, dir.Read(test.input), dir);
        EXPECT_EQ(piped.status, expected.status);
        // Two empty outputs would compare equal and show nothing.
        ASSERT_FALSE(expected.out.empty());
        // The path is the one thing allowed to differ: where the named run prints it, the piped
        // run prints "-".
        EXPECT_EQ(piped.output, Replaced(expected.out, dir / test.input, "-"));
    }
    EXPECT_EQ(dir.Read("levels/00000001.lev"), level);
    RunResult cat = RunOnPipe({"cat", "-", "F15.BIN"}, image, dir);
    // Checked against the source bytes as well, since the loop above would not notice an error
    // that both ways of reading share.
    EXPECT_EQ(cat.output, LargeFiles(1)[15].bytes);

    // extract writes the same files from a pipe.
    RunResult extracted = RunOnPipe({"extract", "-", "piped"}, image, dir);
    EXPECT_EQ(extracted.status, 0) << extracted.output;
    ASSERT_EQ(RunInProcess({"extract", file, dir / "named"}).status, 0);
    // Goes through the files that the named run wrote, so a file missing from the piped run shows
    // as a difference.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "named")) {
        std::string name = entry.path().filename();
        EXPECT_EQ(dir.Read("piped/" + name), dir.Read("named/" + name)) << name;
    }

    // Standard input is read once, so it is one side of diff only.
    RunResult both = RunOnPipe({"diff", "-", "-"}, image, dir);
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.output, "");
}

TEST(VlxInfoCat, WritesTheFileStoredOrWrittenUnderTheName) {
    TempDir dir;
    const std::string tiles = SeededBytes(70000, 1);  // past 65536: the length comes from the layout
    // Directory: A.BIN 1, EMPTY.BIN 2, INTRO.TXT 3, P/Q.BIN 4, P_Q.BIN 5, Q:.BIN 6, README 7,
    // TILES.CHR 8, TWICE.BIN 9 and 10, X/Y.BIN 11 and 12, a.bin 13. Extract writes them in this order
    // as TILES.CHR, INTRO.TXT, EMPTY.BIN, README, A.BIN, a.bin~2, TWICE.BIN, TWICE.BIN~2, X_Y.BIN,
    // X_Y.BIN~2, Q_.BIN, P_Q.BIN, P_Q.BIN~2.
    dir.Write("D.VLX", MakeImage({{"TILES   .CHR", tiles},
                                  {"INTRO   .TXT", "hello\r\n"},
                                  {"EMPTY   .BIN", ""},
                                  {"README      ", "no extension"},
                                  {"A       .BIN", "upper"},
                                  {"a       .bin", "lower"},
                                  {"TWICE   .BIN", "1"},
                                  {"TWICE   .BIN", "2"},
                                  {"X/Y     .BIN", "slash 1"},
                                  {"X/Y     .BIN", "slash 2"},
                                  {"Q:      .BIN", "colon"},
                                  {"P/Q     .BIN", "slashed"},
                                  {"P_Q     .BIN", "underscored"}}));
    const std::string image = dir / "D.VLX";
    const std::string error = "vlxinfo: " + image + ": ";
    struct Case {
        std::string name;
        int status;
        std::string out;
        std::string err;
    };
    // Names are matched without regard to case, so A.BIN and a.bin both find entries 1 and 13.
    // A.BIN is also the name entry 1 is written under, so that file is given with a warning.
    // X/Y.BIN is stored twice and neither file is written under it, so the command refuses.
    // P_Q.BIN is stored by entry 5 and written for entry 4, and the stored name wins. The last
    // case shows that an escape byte in the argument is printed as \x1B.
    const std::vector<Case> cases = {
        {"TILES.CHR", 0, tiles, ""},
        {"tiles.chr", 0, tiles, ""},
        {"INTRO.TXT", 0, "hello\r\n", ""},
        {"EMPTY.BIN", 0, "", ""},
        {"README", 0, "no extension", ""},
        {"A.BIN", 0, "upper", error + "warning: entry 13 (a.bin~2) also stored as A.BIN; this is entry 1 (A.BIN)\n"},
        {"a.bin", 0, "upper", error + "warning: entry 13 (a.bin~2) also stored as a.bin; this is entry 1 (A.BIN)\n"},
        {"a.bin~2", 0, "lower", ""},
        {"TWICE.BIN", 0, "1", error + "warning: entry 10 (TWICE.BIN~2) also stored as TWICE.BIN; this is entry 9 (TWICE.BIN)\n"},
        {"twice.bin~2", 0, "2", ""},
        {"Q:.BIN", 0, "colon", ""},  // the stored name, held once
        {"Q_.BIN", 0, "colon", ""},  // the name it is written under
        {"X_Y.BIN~2", 0, "slash 2", ""},
        {"X/Y.BIN", 2, "", error + "X/Y.BIN names 2 files, entries 11 (X_Y.BIN), 12 (X_Y.BIN~2); nothing written (give the name that extract writes one under)\n"},
        {"P_Q.BIN", 0, "underscored", ""},  // a name stored once wins over one written
        {"P/Q.BIN", 0, "slashed", ""},
        {"P_Q.BIN~2", 0, "underscored", ""},
        {"MISSING.BIN", 2, "", error + "no file named MISSING.BIN (vlxinfo list shows the names)\n"},
        {"TILES", 2, "", error + "no file named TILES (vlxinfo list shows the names)\n"},
        {"\x1b[2J", 2, "", error + "no file named \\x1B[2J (vlxinfo list shows the names)\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ToolRun run = RunInProcess({"cat", image, test.name});
        EXPECT_EQ(run.status, test.status);
        EXPECT_EQ(run.out, test.out);
        EXPECT_EQ(run.err, test.err);
    }
    ToolRun notImage = RunInProcess({"cat", dir / "MISSING.VLX", "A.BIN"});
    EXPECT_EQ(notImage.status, 2);
    // Without a file name the command has nothing to write, which is trouble and not an empty
    // success.
    EXPECT_EQ(RunInProcess({"cat", image}).status, 2);
}

TEST(VlxInfoCat, SaysWhenTheLayoutDoesNotGiveTheLength) {
    TempDir dir;
    std::string image = MakeImage({{"A       .BIN", SeededBytes(100, 1)}});
    // Inside a larger file the last file may be longer: the shortest is written, with status 1.
    dir.Write("GAME.BIN", std::string(0x2000, '\x55') + image + std::string(70000, '\0'));
    // $2000 is hexadecimal, the 8192 filler bytes before the image. The file starts at 32 in the
    // image with a stored size of 100. 100 + 65536 bytes would end at 65668, and image and zeros
    // together run to 86384, so the longer length fits as well.
    ToolRun inside = RunInProcess({"cat", dir / "GAME.BIN", "A.BIN", "--offset", "$2000"});
    EXPECT_EQ(inside.status, 1);
    EXPECT_EQ(inside.out, SeededBytes(100, 1));
    EXPECT_EQ(inside.err, "vlxinfo: " + dir / "GAME.BIN" +
                              ": A.BIN: warning: more than one length fits: the shortest, 100 bytes, written\n");
    // An offset outside the image: nothing to write.
    std::string outside = image;
    // Overwrites the offset field of the first and only entry: 8 bytes of header and 12 of name
    // come before it.
    outside.replace(8 + 12, 4, Le32(0x7FFFFFF0));
    dir.Write("OUT.VLX", outside);
    ToolRun none = RunInProcess({"cat", dir / "OUT.VLX", "A.BIN"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "vlxinfo: " + dir / "OUT.VLX" + ": A.BIN: its offset 7FFFFFF0h lies outside the image; nothing written\n");
}

TEST(VlxInfoCat, WritesToATerminalAndFailsOnAFullDevice) {
    TempDir dir;
    dir.Write("D.VLX", MakeImage({{"SHOWN   .TXT", "shown as it is"}, {"BIG     .BIN", SeededBytes(300000, 3)}}));
    // As unzip -p and tar -O do: the user asked for the bytes where they are going.
    RunOptions terminal;
    terminal.stdoutTerminal = true;
    RunResult shown = RunTool("vlxinfo", {"cat", "D.VLX", "SHOWN.TXT"}, dir.Path(), terminal);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.output, "shown as it is");

    RunOptions full;
    full.stdoutPath = "/dev/full";
    // The skip ends the test here, so the terminal part above has to come first to run on every
    // system.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    RunResult lost = RunTool("vlxinfo", {"cat", "D.VLX", "BIG.BIN"}, dir.Path(), full);
    // A write that fails is trouble, so the status is 2 and not the 1 of a doubtful length.
    EXPECT_EQ(lost.status, 2);
}

TEST(VlxInfoDiff, SaysWhatChangedBetweenTwoImages) {
    TempDir dir;
    // A (100 bytes) at 40h, B (40) at B0h, C (30) at E0h.
    const std::vector<ImageFile> base = {
        {"A       .BIN", SeededBytes(100, 1)}, {"B       .BIN", SeededBytes(40, 2)}, {"C       .BIN", SeededBytes(30, 3)}};
    dir.Write("BASE.VLX", MakeImage(base));
    std::vector<ImageFile> changedByte = base;
    // One flipped bit in byte 5 of B.BIN: same place, same size, one byte different.
    changedByte[1].bytes[5] ^= 0x40;
    std::string padded = MakeImage(base);
    // C.BIN ends at E0h + 30 = 254, so byte 16000 lies in the filler that no file owns, and the
    // change shows as "other bytes".
    padded[16000] = 1;
    // C.BIN moved into the bytes of A.BIN.
    std::string inside = MakeImage(base);
    // Sets the offset field in the third directory entry. 50h lies inside A.BIN, which takes 40h
    // to A3h.
    inside.replace(8 + 18 * 2 + 12, 4, Le32(0x50));
    struct Case {
        std::string name;
        std::string image;
        int status;
        std::vector<std::string> lines;  // the summary's tail after the second file's counts
    };
    // A file starts at the next multiple of 16 past the end of what precedes it, even when that
    // end is a multiple itself. So a fourth entry, which ends the directory at 8 + 72 = 80, moves
    // A.BIN from 40h to 60h, and dropping to two entries (44) moves it to 30h. The first resized
    // case reports no different bytes, because the same seed gives the same first 100 bytes.
    const std::vector<Case> cases = {
        {"same", MakeImage(base), 0, {"3 files, 16384 bytes): the same"}},
        {"added",
         MakeImage({base[0], base[1], base[2], {"D       .BIN", SeededBytes(20, 4)}}),
         1,
         {"~ A.BIN: moved 00000040h -> 00000060h", "~ B.BIN: moved 000000B0h -> 000000D0h",
          "~ C.BIN: moved 000000E0h -> 00000100h", "+ D.BIN: 20 bytes at 00000120h",
          "4 files, 16384 bytes): 1 file added, 0 removed, 3 changed"}},
        {"removed",
         MakeImage({base[0], base[1]}),
         1,
         {"~ A.BIN: moved 00000040h -> 00000030h", "~ B.BIN: moved 000000B0h -> 000000A0h",
          "- C.BIN: 30 bytes at 000000E0h", "2 files, 16384 bytes): 0 files added, 1 removed, 2 changed"}},
        {"moved",
         MakeImage({base[0], base[2], base[1]}),
         1,
         {"~ B.BIN: moved 000000B0h -> 000000D0h", "~ C.BIN: moved 000000E0h -> 000000B0h",
          "3 files, 16384 bytes): 0 files added, 0 removed, 2 changed"}},
        {"resized",
         MakeImage({{"A       .BIN", SeededBytes(120, 1)}, base[1], base[2]}),
         1,
         {"~ A.BIN at 00000040h: resized 100 -> 120 bytes", "~ B.BIN: moved 000000B0h -> 000000C0h",
          "~ C.BIN: moved 000000E0h -> 000000F0h", "3 files, 16384 bytes): 0 files added, 0 removed, 3 changed"}},
        {"resized with other bytes",
         MakeImage({{"A       .BIN", SeededBytes(120, 9)}, base[1], base[2]}),
         1,
         {"~ A.BIN at 00000040h: resized 100 -> 120 bytes, 100 bytes differ, the first at byte 0",
          "~ B.BIN: moved 000000B0h -> 000000C0h", "~ C.BIN: moved 000000E0h -> 000000F0h",
          "3 files, 16384 bytes): 0 files added, 0 removed, 3 changed"}},
        {"changed bytes",
         MakeImage(changedByte),
         1,
         {"~ B.BIN at 000000B0h: 1 byte differs, the first at byte 5",
          "3 files, 16384 bytes): 0 files added, 0 removed, 1 changed"}},
        {"overlapping",
         inside,
         1,
         {"~ C.BIN: moved 000000E0h -> 00000050h",
          "~ 1 file not compared: the bytes overlap those of another file (vlxinfo check names them)",
          "3 files, 16384 bytes): 0 files added, 0 removed, 1 changed"}},
        {"other bytes",
         padded,
         1,
         {"~ other bytes: the first that differs is byte 16000 (00003E80h)",
          "3 files, 16384 bytes): the same files, other bytes outside them"}},
        {"longer",
         MakeImage(base) + std::string(16384, '\0'),
         1,
         {"~ other bytes: " + dir / "BASE.VLX" + " ends at byte 16384, the other at 32768",
          "3 files, 32768 bytes): the same files, other bytes outside them"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        dir.Write("NEW.VLX", test.image);
        ToolRun run = RunInProcess({"diff", dir / "BASE.VLX", dir / "NEW.VLX"});
        EXPECT_EQ(run.status, test.status);
        EXPECT_EQ(run.err, "");
        std::vector<std::string> expected = test.lines;
        // The table keeps just the end of the summary. Both paths and the counts of BASE.VLX,
        // which never changes, are put in front here.
        expected.back() = dir / "BASE.VLX" + " (3 files, 16384 bytes) -> " + dir / "NEW.VLX" + " (" + expected.back();
        EXPECT_EQ(Lines(run.out), expected);
    }

    // A name held twice: the second meets the second, in directory order.
    dir.Write("TWICE.VLX", MakeImage({{"X       .BIN", "1"}, {"X       .BIN", "2"}}));
    dir.Write("TWICE2.VLX", MakeImage({{"X       .BIN", "1"}, {"X       .BIN", "3"}}));
    ToolRun twice = RunInProcess({"diff", dir / "TWICE.VLX", dir / "TWICE2.VLX"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(Lines(twice.out).front(), "~ X.BIN at 00000040h: 1 byte differs, the first at byte 0");
    // One change line and the summary: the first pair of X.BIN is equal and is not mentioned.
    EXPECT_EQ(Lines(twice.out).size(), 2u);
}

// Entries that all point at one run of bytes: each byte of an input is read for one file at most, and
// once more for the comparison of the whole inputs.
TEST(VlxInfoDiff, ReadsTheBytesOfOverlappingFilesOnce) {
    // Passes reads on to a MemorySource and adds up the bytes asked for, so the test can put a
    // limit on the work instead of measuring time.
    class CountingSource : public vlxinfo::ByteSource {
    public:
        explicit CountingSource(const std::string& bytes)
            : inner_({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) {}
        std::int64_t Size() const override { return inner_.Size(); }
        bool Read(std::int64_t offset, std::span<std::uint8_t> out) override {
            read += static_cast<std::int64_t>(out.size());
            return inner_.Read(offset, out);
        }
        std::int64_t read = 0;

    private:
        vlxinfo::MemorySource inner_;
    };
    constexpr std::uint32_t Count = 2001;
    // The s suffix keeps the zero byte that ends the magic; as a plain literal the string would
    // stop before it and the directory would be shifted.
    std::string image = "MFS\0"s + Le32(Count);
    // Counting from 10000 keeps the digits at five, so each name has its 12 characters and the
    // directory is in sorted order. The directory ends at 8 + 18 * 2001 = 36026, and the shared
    // offset 36032 is the next multiple of 16.
    for (std::uint32_t i = 0; i < Count; ++i) image += "F" + std::to_string(10000 + i) + "  .BIN" + Le32(36032) + Le16(65535);
    // Fills up to 114688 bytes. The shared run ends at 36032 + 65535 = 101567, so it lies inside
    // the image.
    image.resize(7 * 16384, '\0');
    CountingSource a(image);
    CountingSource b(image);
    vlxinfo::ImageHeader aHeader;
    vlxinfo::ImageHeader bHeader;
    ASSERT_EQ(vlxinfo::ReadImageHeader(a, aHeader), vlxinfo::HeaderStatus::Ok);
    ASSERT_EQ(vlxinfo::ReadImageHeader(b, bHeader), vlxinfo::HeaderStatus::Ok);
    vlxinfo::ImageLayout aLayout = vlxinfo::InferLayout(aHeader, true);
    vlxinfo::ImageLayout bLayout = vlxinfo::InferLayout(bHeader, true);
    // Reading the headers has already been counted; the limit below is for DiffImages alone.
    a.read = b.read = 0;
    int changes = 0;
    vlxinfo::ImageDiffSummary summary =
        vlxinfo::DiffImages({a, aHeader, aLayout}, {b, bHeader, bLayout}, [&](const vlxinfo::FileChange&) { ++changes; });
    EXPECT_EQ(changes, 0);
    // The first file to claim the shared bytes is compared, and the other 2000 are counted as
    // overlapping.
    EXPECT_EQ(summary.uncompared, Count - 1);
    EXPECT_EQ(summary.otherByte, -1);
    // The limit is 229376 bytes. Reading the run anew for each entry would take 2001 * 65535,
    // about 131 million.
    EXPECT_LE(a.read, 2 * a.Size());
    EXPECT_LE(b.read, 2 * b.Size());
}

TEST(VlxInfoDiff, SaysWhatChangedBetweenTwoJoinedFiles) {
    TempDir dir;
    const std::string one = "; One\r\n#####\r\n#@$.#\r\n#####\r\n";
    const std::string two = "; Two\r\n######\r\n#@ $.#\r\n######\r\n";
    // The title is one byte longer than that of two, so the rows behind it are shifted and many
    // bytes differ, the first at byte 2. DifferentBytes works out the count for the expected line.
    const std::string deux = "; Deux\r\n######\r\n#@ $.#\r\n######\r\n";
    const std::string three = "; Three\r\n###\r\n#@#\r\n###\r\n";
    const std::string four = "#\r\n";
    dir.Write("BASE.TSR", Joined({Packed(one), Packed(two), Packed(three)}));
    const std::string base = dir / "BASE.TSR";
    std::string cut = Joined({Packed(one), Packed(two), Packed(three)}, false);
    // Decodes here the same one-byte stream that the "malformed" case stores, to get the status
    // text which diff should print. The assert makes sure that the stream really is refused.
    apack::DecodeResult malformed = apack::Decode(std::vector<std::uint8_t>{0xFF}, 1 << 20);
    ASSERT_NE(malformed.status, apack::DecodeStatus::Ok);
    // Builds the sizes from the packer's own result, so the expected lines do not depend on how
    // well it compresses.
    auto sizes = [](const std::string& level) {
        return std::to_string(Packed(level).size()) + " bytes packed, " + std::to_string(level.size()) + " unpacked";
    };
    struct Case {
        std::string name;
        std::string file;
        int status;
        std::vector<std::string> lines;
    };
    // A level whose unpacked bytes agree but whose packed bytes do not still counts as changed,
    // with a line that says so. A lost end marker changes no level: it gives the two lines about
    // the end and the other bytes, the file being 4 bytes shorter, and status 1.
    const std::vector<Case> cases = {
        {"same", Joined({Packed(one), Packed(two), Packed(three)}), 0, {"3 levels): the same"}},
        {"added",
         Joined({Packed(one), Packed(two), Packed(three), Packed(four)}),
         1,
         {"+ level 4 (no title): " + sizes(four), "4 levels): 1 level added, 0 removed, 0 changed"}},
        {"removed",
         Joined({Packed(one), Packed(two)}),
         1,
         {"- level 3 \"Three\": " + sizes(three), "2 levels): 0 levels added, 1 removed, 0 changed"}},
        {"changed",
         Joined({Packed(one), Packed(deux), Packed(three)}),
         1,
         {"~ level 2 \"Two\" -> \"Deux\": " + std::to_string(DifferentBytes(two, deux)) + " bytes differ, the first at byte 2 (" +
              std::to_string(two.size()) + " -> " + std::to_string(deux.size()) + " bytes unpacked)",
          "3 levels): 0 levels added, 0 removed, 1 changed"}},
        {"packed otherwise",
         Joined({PackedAsLiterals(one), Packed(two), Packed(three)}),
         1,
         {"~ level 1 \"One\": the same level, packed otherwise (" + std::to_string(Packed(one).size()) + " -> " +
              std::to_string(PackedAsLiterals(one).size()) + " bytes)",
          "3 levels): 0 levels added, 0 removed, 1 changed"}},
        {"malformed",
         Joined({Packed(one), "\xff", Packed(three)}),
         1,
         {"~ level 2 \"Two\" -> (malformed): other packed bytes (" + std::to_string(Packed(two).size()) +
              " -> 1), malformed in " + dir / "NEW.TSR" + " (" + apack::DecodeStatusText(malformed.status) + ")",
          "3 levels): 0 levels added, 0 removed, 1 changed"}},
        {"cut off",
         cut,
         1,
         {"~ end: " + dir / "NEW.TSR" + ": no end marker after entry 3 (the file ends at byte " + std::to_string(cut.size()) +
              "): cut off",
          "~ other bytes: " + dir / "NEW.TSR" + " ends at byte " + std::to_string(cut.size()) + ", the other at " +
              std::to_string(cut.size() + 4),
          "3 levels): the same levels, the files end otherwise"}},
    };
    // The "packed otherwise" case needs two different streams for one level; if the packer itself
    // used literals alone here, the files would be equal.
    ASSERT_NE(Packed(one), PackedAsLiterals(one));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        dir.Write("NEW.TSR", test.file);
        ToolRun run = RunInProcess({"diff", base, dir / "NEW.TSR"});
        EXPECT_EQ(run.status, test.status);
        EXPECT_EQ(run.err, "");
        std::vector<std::string> expected = test.lines;
        // BASE.TSR holds three levels in every case, so the first half of the summary is fixed.
        expected.back() = base + " (3 levels) -> " + dir / "NEW.TSR" + " (" + expected.back();
        EXPECT_EQ(Lines(run.out), expected);
    }
}

TEST(VlxInfoDiff, TroubleIsStatusTwo) {
    TempDir dir;
    dir.Write("D.VLX", MakeImage({{"A       .BIN", "a"}}));
    dir.Write("L.TSR", Joined({Packed("#\r\n")}));
    dir.Write("JUNK.BIN", "not an image at all");
    struct Case {
        std::vector<std::string> words;
        std::string err;
    };
    // When one side is a joined file and the other is not, the message starts with the second path
    // in either order, and its wording turns round. The magic shown for JUNK.BIN is its first four
    // bytes, "not ".
    const std::vector<Case> cases = {
        {{"diff", dir / "D.VLX", dir / "L.TSR"},
         "vlxinfo: " + dir / "L.TSR" + ": is a joined level file and " + dir / "D.VLX" + " is not: nothing to compare\n"},
        {{"diff", dir / "L.TSR", dir / "D.VLX"},
         "vlxinfo: " + dir / "D.VLX" + ": is not a joined level file and " + dir / "L.TSR" + " is one: nothing to compare\n"},
        {{"diff", dir / "D.VLX", dir / "JUNK.BIN"}, "vlxinfo: " + dir / "JUNK.BIN" + ": not a VLX image (magic 6E 6F 74 20)\n"},
        {{"diff", dir / "MISSING.VLX", dir / "D.VLX"}, "vlxinfo: " + dir / "MISSING.VLX" + ": No such file or directory\n"},
        {{"diff", dir / "D.VLX", dir.Path()}, "vlxinfo: " + dir.Path() + ": Is a directory\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words[2]);
        ToolRun run = RunInProcess(test.words);
        EXPECT_EQ(run.status, 2);
        // Nothing may reach standard output on trouble, so a script cannot mistake part of a
        // result for a whole one.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, test.err);
    }
    EXPECT_EQ(RunInProcess({"diff", dir / "D.VLX"}).status, 2);
    ToolRun twice = RunInProcess({"diff", "-", "-"});
    EXPECT_EQ(twice.status, 2);
    // Checked by its start alone, so the usage text after it can change without touching this
    // test.
    EXPECT_TRUE(twice.err.starts_with("vlxinfo: standard input (-) can be one side of diff only\nusage:")) << twice.err;
}

}  // namespace
