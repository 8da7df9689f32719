// The commands as a user meets them: their text, their statuses, their errors, and what extract
// does with names and files it must not trust.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

using namespace std::string_literals;

#include "encoder.h"
#include "list_file.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo_test;

// The order in which a directory is walked is not specified, so the names are sorted to compare
// with a fixed list. Byte values decide: "." comes before the letters and "_" after the capitals,
// which is why "___" stands last in a list further down.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// MakeImage lays the files down in the order given, but the directory comes out by name: B is
// given first and lies at 30h, yet A is entry 1. The header takes 8 + 2 * 18 = 44 bytes, rounded
// up to 48 (30h); B ends at 58, and A starts at the next multiple of 16, 64 (40h).
TEST(VlxInfoCommands, ListsEveryEntryInDirectoryOrder) {
    TempDir dir;
    dir.Write("D.VLX", MakeImage({{"B       .BIN", SeededBytes(10, 1)}, {"A       .BIN", SeededBytes(70000, 2)}}));
    ToolRun run = RunInProcess({"list", dir / "D.VLX"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // A's size column shows 70000 - 65536 = 4464, the low 16 bits, and the length column the whole
    // 70000. A ends at 64 + 70000 = 70064, which takes five banks of 16384 bytes, 81920 in all.
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  dir / "D.VLX" + ": 2 entries, header 44 bytes, image 81920 bytes, 5 banks",
                                  "index  name          offset      bank:offset   size      length",
                                  "    1  A.BIN         00000040h      0:0040h   4464       70000",
                                  "    2  B.BIN         00000030h      0:0030h     10          10",
                              }));
}

// A size word leaves the length open by multiples of 65536, so the room behind the image decides
// how many lengths fit. The two binaries below differ in that room alone.
TEST(VlxInfoCommands, ReadsAnImageInsideABinaryAtAnOffset) {
    TempDir dir;
    std::string image = MakeImage({{"A       .BIN", SeededBytes(100, 1)}});
    dir.Write("GAME.BIN", std::string(0x2000, '\x55') + image + std::string(70000, '\0'));
    // Two spellings of one number: a leading $ makes it hexadecimal, and bare digits are decimal.
    for (const char* offset : {"$2000", "8192"}) {
        // A starts at 32 in the image, so its next possible length, 100 + 65536 = 65636, ends at
        // 65668. The image's 16384 bytes and the 70000 zeros behind them reach to 86384, so both
        // lengths fit and the listing marks the shorter with a star.
        ToolRun run = RunInProcess({"list", dir / "GAME.BIN", "--offset", offset});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> lines = Lines(run.out);
        // ASSERT and not EXPECT: with fewer lines the indexing below would read past the vector.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "    1  A.BIN         00000020h      0:0020h    100        100*");
        EXPECT_EQ(lines[3], "* the shortest of the lengths that fit: the image lies inside a larger file");
    }
    // Extracted from the binary, the files build the image again when the lengths are unique.
    dir.Write("SMALL.BIN", std::string(0x2000, '\x55') + image + std::string(100, '\x66'));
    // With just 100 bytes behind the image the length 65636 no longer fits, so 100 is the one
    // answer and the status is 0.
    ToolRun unique = RunInProcess({"extract", dir / "SMALL.BIN", dir / "small", "--offset", "$2000"});
    EXPECT_EQ(unique.status, 0) << unique.err;
    EXPECT_TRUE(unique.out.ends_with("; vlxbuild BUILD.LST there builds the image byte for byte\n")) << unique.out;
    // Here two lengths still fit, so the entry counts as not as stored and the status is 1.
    ToolRun several = RunInProcess({"extract", dir / "GAME.BIN", dir / "several", "--offset", "8192"});
    EXPECT_EQ(several.status, 1);
    EXPECT_TRUE(several.out.ends_with("; a rebuild differs from the image: 1 entry not as stored\n")) << several.out;

    // A 0x prefix is refused as a number. The first line alone is compared, which leaves room for
    // more text on standard error.
    ToolRun bad = RunInProcess({"list", dir / "GAME.BIN", "--offset", "0x2000"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(Lines(bad.err)[0], "vlxinfo: '0x2000' is not a valid number for --offset");
}

// A bank is 16384 bytes, drawn as 64 cells of 256. A lies at 48 to 1047 and so reaches cells 0 to
// 4; it shares cell 0 with the header, which is shown there, hence one # and four A. B fills a
// whole bank and starts at 4000h. Free in bank 0 are 16384 - 44 - 1000 = 15340 bytes, the gap of 4
// between header and A included.
TEST(VlxInfoCommands, MapsEveryBankWithItsFreeBytes) {
    TempDir dir;
    dir.Write("D.VLX", MakeImage({{"A       .BIN", SeededBytes(1000, 1)}, {"B       .BIN", SeededBytes(16384, 2)}}));
    ToolRun run = RunInProcess({"map", dir / "D.VLX"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "   0  00000000h |#AAAA" + std::string(59, '.') + "| 15340");
    EXPECT_EQ(lines[3], "   1  00004000h |" + std::string(64, 'B') + "|     0");
    EXPECT_EQ(lines[4], "free 15340 of 32768 bytes in 2 banks");
    EXPECT_EQ(lines[5], "# header (44 bytes at 00000000h)");
    EXPECT_EQ(lines[6], "A A.BIN (1000 bytes at 00000030h)");
    EXPECT_EQ(lines[7], "B B.BIN (16384 bytes at 00004000h)");

    ToolRun svg = RunInProcess({"map", dir / "D.VLX", "--svg", dir / "map.svg"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    std::string picture = dir.Read("map.svg");
    EXPECT_TRUE(picture.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_TRUE(picture.ends_with("</svg>\n"));
    EXPECT_NE(picture.find(">A.BIN</text>"), std::string::npos);
    EXPECT_NE(picture.find("15340 free"), std::string::npos);
    // Nothing else may remain beside the picture, such as a temporary file.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"D.VLX", "map.svg"}));

    // A file that lies in the header's cell is shown there: the header is named in the legend.
    dir.Write("S.VLX", MakeImage({{"A       .BIN", SeededBytes(48, 3)}, {"B       .BIN", SeededBytes(2048, 4)}}));
    // A lies whole in cell 0 (48 to 95), and B runs from 96 to 2143, cells 0 to 8. A would be
    // missing from the row if the header or B were shown in cell 0, so A gets it and B has the
    // next eight. Free: 16384 - 44 - 48 - 2048 = 14244.
    ToolRun small = RunInProcess({"map", dir / "S.VLX"});
    EXPECT_EQ(small.status, 0) << small.err;
    ASSERT_GE(Lines(small.out).size(), 3u);
    EXPECT_EQ(Lines(small.out)[2], "   0  00000000h |A" + std::string(8, 'B') + std::string(55, '.') + "| 14244");
}

// Slashes and control characters become underscores, the name made of dots becomes "___", and a
// name already taken gets ~2. BUILD.LST is taken from the start, since extract writes its own list
// under that name.
TEST(VlxInfoCommands, ExtractNeverWritesOutsideItsDirectoryNorThroughALink) {
    TempDir dir;
    std::string image = MakeImage({{"..      .   ", "dots"},
                                   {"../../X .BIN", "up"},
                                   {"ART/PAL .BIN", "slash"},
                                   {"A\x07\x1b     .BIN", "control"},
                                   {"BUILD   .LST", "list"},
                                   {"SAME    .BIN", "one"},
                                   {"SAME    .BIN", "two"},
                                   {"GOOD    .BIN", "good"}});
    dir.Write("D.VLX", image);
    std::filesystem::create_directory(dir / "out");
    std::filesystem::create_directory(dir / "elsewhere");
    // A link where a file will go: refused, then with --force replaced by a file, its target untouched.
    std::filesystem::create_symlink(dir / "elsewhere/victim", dir / "out/GOOD.BIN");
    // The link's target does not exist, so a test that follows links would find the place free.
    // The refusal shows that the link itself counts, and Names shows that no other entry was
    // written.
    ToolRun refused = RunInProcess({"extract", dir / "D.VLX", dir / "out"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vlxinfo: " + dir / "out/GOOD.BIN" + ": exists (--force replaces it)\n");
    EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"GOOD.BIN"});

    // Changed names leave the status at 0 even though a rebuild differs, unlike the ambiguous
    // length in the test of the image inside a binary, which gives 1.
    ToolRun run = RunInProcess({"extract", dir / "D.VLX", dir / "out", "--force"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(dir / "out"), (std::vector<std::string>{".._.._X.BIN", "ART_PAL.BIN", "A__.BIN", "BUILD.LST",
                                                            "BUILD.LST~2", "GOOD.BIN", "SAME.BIN", "SAME.BIN~2", "___"}));
    // Writing through the link would have created the victim. Its absence, with GOOD.BIN no longer
    // a link, shows that the link was replaced and not followed.
    EXPECT_FALSE(PathExists(dir / "elsewhere/victim"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "out/GOOD.BIN"));
    EXPECT_EQ(dir.Read("out/GOOD.BIN"), "good");
    EXPECT_EQ(dir.Read("out/SAME.BIN"), "one");
    EXPECT_EQ(dir.Read("out/SAME.BIN~2"), "two");
    EXPECT_EQ(dir.Read("out/.._.._X.BIN"), "up");
    // The list follows the order of the data in the image, which is the order given to MakeImage,
    // and not the sorted directory. It holds the names as written to disk, so that a build from it
    // finds the files.
    EXPECT_EQ(dir.Read("out/BUILD.LST"), "___\n.._.._X.BIN\nART_PAL.BIN\nA__.BIN\nBUILD.LST~2\nSAME.BIN\nSAME.BIN~2\nGOOD.BIN\n");
    EXPECT_NE(run.out.find("not rebuilt as stored: its name ART/PAL.BIN is written as ART_PAL.BIN"), std::string::npos);
    EXPECT_NE(run.out.find("not rebuilt as stored: another entry has the name SAME.BIN, so it is written as SAME.BIN~2"),
              std::string::npos);
    // Six of the eight: the four names with replaced characters, BUILD.LST~2 and SAME.BIN~2.
    // SAME.BIN and GOOD.BIN keep their names.
    EXPECT_NE(run.out.find("a rebuild differs from the image: 6 entries not as stored"), std::string::npos) << run.out;
    // The image is only read.
    EXPECT_EQ(dir.Read("D.VLX"), image);

    // Not even --force replaces the input: the image under an entry's name in DIR, or a link to it.
    std::filesystem::create_directory(dir / "self");
    dir.Write("self/GOOD.BIN", image);
    std::filesystem::create_symlink(dir / "self/GOOD.BIN", dir / "self/BUILD.LST");
    // Both targets lead to the image: GOOD.BIN is the file itself, and BUILD.LST, the name of
    // extract's own list, is a link to it. Each gets its line, and the check comes before the
    // first write: none of the other entries appears in the directory, though nothing stands in
    // their way.
    ToolRun self = RunInProcess({"extract", dir / "self/GOOD.BIN", dir / "self", "--force"});
    EXPECT_EQ(self.status, 2);
    EXPECT_EQ(self.err, "vlxinfo: " + dir / "self/BUILD.LST" + ": is the input itself; nothing written\n" + "vlxinfo: " +
                            dir / "self/GOOD.BIN" + ": is the input itself; nothing written\n");
    EXPECT_EQ(Names(dir / "self"), (std::vector<std::string>{"BUILD.LST", "GOOD.BIN"}));
    EXPECT_EQ(dir.Read("self/GOOD.BIN"), image);
    // The same rule for map: the path for the picture is a link to the input, so the image must
    // come out unchanged.
    ToolRun svg = RunInProcess({"map", dir / "self/GOOD.BIN", "--svg", dir / "self/BUILD.LST"});
    EXPECT_EQ(svg.status, 2);
    EXPECT_EQ(dir.Read("self/GOOD.BIN"), image);
}

// One bad entry does not stop the others: A is written, B is reported with its reason, and the
// status is 1. B then also counts as the one entry not as stored.
TEST(VlxInfoCommands, ExtractSaysWhichEntriesItCannotWrite) {
    TempDir dir;
    std::string image = MakeImage({{"A       .BIN", "a"}, {"B       .BIN", "b"}});
    // Bytes 0 to 7 are the magic and the count, then come entries of 18 bytes: 12 of name, 4 of
    // offset, 2 of size. 8 + 18 + 12 = 38 is thus where the offset of entry 2 stands.
    image.replace(8 + 18 + 12, 4, Le32(0x7FFFFFF0));
    dir.Write("D.VLX", image);
    ToolRun run = RunInProcess({"extract", dir / "D.VLX", dir / "out"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "    1  A.BIN                   1 bytes");
    EXPECT_EQ(lines[1], "    2  B.BIN          not written: its offset 7FFFFFF0h lies outside the image");
    EXPECT_EQ(lines[2], "1 file and BUILD.LST written to " + dir / "out" + "; a rebuild differs from the image: 1 entry not as stored");
    EXPECT_EQ(Names(dir / "out"), (std::vector<std::string>{"A.BIN", "BUILD.LST"}));
}

// extract and levels make their DIR with its parents, and refuse a DIR that a file stands in the
// way of before they write anything.
TEST(VlxInfoCommands, WritesIntoADirectoryItMakesAndRefusesOneAFileBlocks) {
    TempDir dir;
    dir.Write("D.VLX", MakeImage({{"A       .BIN", "a"}}));
    std::string level = "#\r\n";
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    // A joined level file is the magic, then for each level a 16-bit size and that many packed
    // bytes, then four zero bytes as the end marker.
    dir.Write("L.TSR", "TSRL" + Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end()) +
                           std::string(4, '\0'));
    dir.Write("file", "mine");
    struct Case {
        const char* command;
        const char* input;
        const char* written;  // the file written into a directory it made
    };
    for (const Case& row : {Case{"extract", "D.VLX", "A.BIN"}, Case{"levels", "L.TSR", "00000001.lev"}}) {
        SCOPED_TRACE(row.command);
        // None of the three directories in this path exists yet, so making the last one alone
        // would fail.
        std::string made = dir / (std::string(row.command) + "/new/deeper");
        ToolRun run = RunInProcess({row.command, dir / row.input, made});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(made + "/" + row.written));
        // The first path is a file itself, the second has a file for its parent. Both give the
        // same message with the path as typed, and the empty standard output shows that the
        // refusal comes before any report.
        for (const std::string& blocked : {dir / "file", dir / "file/below"}) {
            ToolRun refused = RunInProcess({row.command, dir / row.input, blocked});
            EXPECT_EQ(refused.status, 2);
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(refused.err, "vlxinfo: " + blocked + ": cannot be made a directory\n");
        }
        EXPECT_EQ(dir.Read("file"), "mine");
    }
}

// A level file that cannot be written is named whole, whatever characters DIR holds.
TEST(VlxInfoCommands, ALevelFileThatCannotBeWrittenIsNamedWhole) {
    TempDir dir;
    std::string level = "#####\r\n";
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    dir.Write("L.TSR", "TSRL" + Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end()) +
                           std::string(4, '\0'));
    for (const std::string out : {"out", "line\nend", "a: b"}) {
        SCOPED_TRACE(out);
        RunOptions limited;
        // Two bytes are too few for the 7-byte level, so its write fails. The system sends SIGXFSZ
        // past the limit, which by default ends the process; with the signal ignored the write
        // returns an error that the tool can report.
        limited.fileSizeLimit = 2;
        limited.ignoredSignals = {SIGXFSZ};
        // Standard error is what is looked at: the shell puts it on the captured output.
        RunResult run = RunProgram("/bin/sh", {"-c", "exec \"$0\" levels L.TSR \"$1\" 2>&1 >/dev/null", ToolPath("vlxinfo"), out},
                                   dir.Path(), limited);
        EXPECT_EQ(run.status, 2);
        std::string start = "vlxinfo: " + out + "/00000001.lev: ";
        EXPECT_EQ(run.output.substr(0, start.size()), start) << run.output;
        // DIR may hold a line end of its own, so the search starts behind the path. The first line
        // end found there must be the last character: the reason takes one line and is closed.
        EXPECT_EQ(run.output.find('\n', start.size()), run.output.size() - 1) << run.output;
    }
}

// An image fresh from vlxbuild must first compare as the same; then each row changes one thing and
// gives the line that must appear. The list says art\PAL.BIN where the disk has art/pal.bin, so
// the lookup has to pass over letter case.
TEST(VlxInfoCommands, CheckAgainstAListSaysHowEachEntryDiffers) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data/art");
    dir.Write("data/art/pal.bin", "palette");
    dir.Write("data/TILES.CHR", SeededBytes(300, 1));
    dir.Write("data/INTRO.TXT", "intro");
    dir.Write("data/BUILD.LST", "art\\PAL.BIN\r\nTILES.CHR\r\nINTRO.TXT\r\n");
    // The header of 8 + 3 * 18 = 62 bytes puts PAL.BIN (7 bytes) at 40h, TILES.CHR (300) at 50h
    // and INTRO.TXT at 180h, in list order. The directory is by name, so INTRO.TXT is entry 1,
    // PAL.BIN 2 and TILES.CHR 3. The rows below rest on these numbers.
    ASSERT_EQ(RunTool("vlxbuild", {"BUILD.LST", "../D.VLX"}, dir / "data").status, 0);
    // The list and its files are looked up in data/ because of -C, while the image is given by its
    // full path.
    ToolRun same = RunInProcess({"check", dir / "D.VLX", "BUILD.LST", "-C", dir / "data"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(Lines(same.out), (std::vector<std::string>{dir / "D.VLX" + ": is what vlxbuild builds from BUILD.LST",
                                                         dir / "D.VLX" + ": ok"}));

    struct Case {
        const char* what;
        // Called once the copy stands at the fixture's path, which it reaches through dir.
        std::function<void()> change;
        std::string line;
    };
    // With 301 bytes TILES.CHR still ends before 180h, so no file moves and the size alone
    // differs. The 299 bytes kept equal the start of the old file, so the first difference is byte
    // 299, counted from 0. The 19 bytes of the longer pal.bin end at 53h and push TILES.CHR from
    // 50h to 60h. Cut to 256 bytes, the image ends inside TILES.CHR, which runs from 80 to 379.
    const std::vector<Case> cases = {
        {"missing file", [&] { std::filesystem::remove(dir / "data/INTRO.TXT"); }, "missing file: INTRO.TXT is not found"},
        {"other size", [&] { dir.Write("data/TILES.CHR", SeededBytes(301, 1)); },
         "other size: TILES.CHR has 301 bytes, entry 3 (TILES.CHR) holds 300"},
        {"other bytes", [&] { dir.Write("data/TILES.CHR", SeededBytes(299, 1) + "!"); },
         "other bytes: TILES.CHR differs from entry 3 (TILES.CHR) at byte 299 of the file"},
        {"other offset", [&] { dir.Write("data/art/pal.bin", "palette, longer now"); },
         "other offset: vlxbuild puts TILES.CHR at 00000060h, entry 3 (TILES.CHR) lies at 00000050h"},
        {"not in the image", [&] { dir.Write("data/BUILD.LST", "art\\PAL.BIN\r\nTILES.CHR\r\nINTRO.TXT\r\nart\\pal.bin\r\n"); },
         "not in the image: art\\pal.bin (PAL.BIN)"},
        {"not in the list", [&] { dir.Write("data/BUILD.LST", "art\\PAL.BIN\r\nTILES.CHR\r\n"); },
         "not in the list: entry 1 (INTRO.TXT)"},
        {"cut image", [&] { std::filesystem::resize_file(dir / "D.VLX", 256); },
         "cannot compare TILES.CHR with entry 3 (TILES.CHR): the image holds only 256 bytes"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir copy;
        std::filesystem::copy(dir.Path(), copy.Path(), std::filesystem::copy_options::recursive |
                                                           std::filesystem::copy_options::overwrite_existing);
        std::string original = dir.Path();
        // The case works on the copy: the fixture's files stay for the next row.
        std::filesystem::rename(dir.Path(), dir.Path() + ".kept");
        // The copy takes over the fixture's own path, because the changes and the expected lines
        // are written with it. The fixture has to be moved away first: a directory cannot be
        // renamed onto one that is not empty.
        std::filesystem::rename(copy.Path(), dir.Path());
        row.change();
        ToolRun run = RunInProcess({"check", dir / "D.VLX", "BUILD.LST", "-C", dir / "data"});
        EXPECT_EQ(run.status, 1);
        std::vector<std::string> lines = Lines(run.out);
        // The line is looked for among all of them, since one change can have several effects: a
        // fourth line in the list grows the header from 62 to 80 bytes, which moves the first file
        // from 40h to 50h.
        EXPECT_NE(std::find(lines.begin(), lines.end(), dir / "D.VLX" + ": " + row.line), lines.end()) << run.out;
        // The copy must leave the path before the fixture can return to it. The checks above are
        // EXPECT, since an ASSERT that failed would return and skip these two steps.
        std::filesystem::rename(dir.Path(), copy.Path());
        std::filesystem::rename(original + ".kept", original);
    }
}

TEST(VlxInfoCommands, CheckAgainstAListCountsEachKindPastTheFirstTen) {
    TempDir dir;
    std::string built = "B.BIN\r\n";
    dir.Write("B.BIN", "b");
    for (int i = 10; i < 22; ++i) {
        std::string name = "C" + std::to_string(i) + ".BIN";
        dir.Write(name, "c");
        built += name + "\r\n";
    }
    dir.Write("BUILD.LST", built);
    ASSERT_EQ(RunTool("vlxbuild", {"BUILD.LST", "D.VLX"}, dir.Path()).status, 0);
    // A.BIN sorts before B.BIN, which the image holds: the miss of one takes nothing from the other.
    dir.Write("A.BIN", "a");
    dir.Write("SHORT.LST", "A.BIN\r\nB.BIN\r\n");
    ToolRun run = RunInProcess({"check", dir / "D.VLX", "SHORT.LST", "-C", dir.Path()});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = Lines(run.out);
    // Counts the lines that go on like this after the image's path, so one helper serves for a
    // whole line and for the common start of many.
    auto count = [&](const std::string& start) {
        return std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(dir / "D.VLX: " + start); });
    };
    EXPECT_EQ(count("not in the image: A.BIN (A.BIN)"), 1) << run.out;
    EXPECT_EQ(count("not in the image: B.BIN"), 0) << run.out;
    EXPECT_EQ(count("not in the list: entry "), 10) << run.out;
    EXPECT_EQ(count("and 2 more entries not in the list"), 1) << run.out;
}

TEST(VlxInfoCommands, DepsGivesAMakeRuleOfTheResolvedFiles) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data/Art");
    dir.Write("data/Art/pal.bin", "p");
    dir.Write("data/my file$.txt", "t");
    // A line past 255 characters names no file, even where its first 255 would name one.
    std::string longName(255, 'L');
    dir.Write("data/" + longName, "l");
    // A line that begins with "/" is a comment, so an absolute path is written with backslashes;
    // it is not taken from the directory of -C.
    auto Backslashed = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    };
    // A line of 240 characters is found, however long the directory of -C makes the whole path.
    std::string wideName(240, 'W');
    dir.Write("data/" + wideName, "w");
    dir.Write("data/BUILD.LST",
              "/ comment\r\nART\\PAL.BIN\r\nMISSING.BIN\r\nmy file$.txt\r\n" + longName + "X\r\n" + wideName + "\r\n" +
                  Backslashed(dir / "DATA/art/PAL.BIN") + "\r\n");
    // vlxbuild run in data/ (-C) reads the list and its lines there; the rule names them from here,
    // a missing file included, each with an empty rule of its own.
    ToolRun run = RunInProcess({"deps", "-C", dir / "data", "BUILD.LST", "out.vlx"});
    // Neither the missing file nor the overlong line changes the status: the first stays in the
    // rule, the second is reported on standard error.
    EXPECT_EQ(run.status, 0);
    std::string data = dir / "data/";
    // Then the directories where a name was found in other letter case (ART, PAL.BIN, DATA).
    std::string directories = " \\\n  " + dir / "data" + " \\\n  " + dir / "data/Art" + " \\\n  " + dir.Path();
    // In a make rule a space in a name needs a backslash and a dollar is doubled, or make would
    // split the name or expand a variable. The absolute line leads to the same file as
    // ART\PAL.BIN, so Art/pal.bin stands in the rule once. An empty rule keeps make from stopping
    // when that file is gone; the list itself gets none.
    EXPECT_EQ(run.out, "out.vlx: " + data + "BUILD.LST \\\n  " + data + "Art/pal.bin \\\n  " + data + "MISSING.BIN \\\n  " +
                           data + "my\\ file$$.txt \\\n  " + data + wideName + directories + "\n\n" + data + "Art/pal.bin:\n\n" +
                           data + "MISSING.BIN:\n\n" + data + "my\\ file$$.txt:\n\n" + data + wideName + ":\n\n" + dir / "data" +
                           ":\n\n" + dir / "data/Art" + ":\n\n" + dir.Path() + ":\n");
    // The message quotes the first 255 characters of the line and then three dots; the X is the
    // 256th.
    EXPECT_EQ(run.err, "vlxinfo: " + longName + "...: listed in BUILD.LST on a line longer than 255 characters, so it names "
                       "no file vlxbuild can open; left out of the rule\n");
}

TEST(VlxInfoCommands, ReportsMalformedAndCutLevelsWithStatusOne) {
    TempDir dir;
    // One byte of a stream that runs out before its end marker.
    dir.Write("BAD.TSR", std::string("TSRL") + Le16(1) + "\xff" + std::string(4, '\0'));
    // A level file with faults ends with 1, a file of another kind, further down, with 2. The
    // table has two head lines, so lines[2] is the row of entry 1, and its finding comes next.
    // Byte 4 is where the entry's size word stands, right behind the magic.
    ToolRun bad = RunInProcess({"levels", dir / "BAD.TSR"});
    EXPECT_EQ(bad.status, 1);
    std::vector<std::string> lines = Lines(bad.out);
    ASSERT_EQ(lines.size(), 4u) << bad.out;
    EXPECT_EQ(lines[2], "    1       1         -     -        -  (malformed)");
    EXPECT_TRUE(lines[3].starts_with(dir / "BAD.TSR" + ": entry 1 at byte 4: ")) << lines[3];

    // The s suffix keeps the zero bytes. A plain literal would end at the first of them, and the
    // message could not show 00 as the fourth byte.
    dir.Write("NOT.TSR", "MFS\0\0\0\0\0"s);
    ToolRun other = RunInProcess({"levels", dir / "NOT.TSR"});
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, "vlxinfo: " + dir / "NOT.TSR" +
                             ": not a joined level file (it begins with 4D 46 53 00, not 54 53 52 4C \"TSRL\")\n");

    // Level files already in the directory are refused before any is written.
    std::string level = "#\r\n";
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    std::string entry = Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end());
    dir.Write("TWO.TSR", "TSRL" + entry + entry + std::string(4, '\0'));
    std::filesystem::create_directory(dir / "out");
    dir.Write("out/00000002.lev", "mine");
    // The file in the way is the second of two. If each were tested just before its own write,
    // 00000001.lev would exist by now; Names shows that it does not.
    ToolRun refused = RunInProcess({"levels", dir / "TWO.TSR", dir / "out"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vlxinfo: " + dir / "out/00000002.lev" + ": exists (--force replaces it)\n");
    EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"00000002.lev"});
    ToolRun forced = RunInProcess({"levels", dir / "TWO.TSR", dir / "out", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(dir.Read("out/00000001.lev"), level);
    EXPECT_EQ(dir.Read("out/00000002.lev"), level);

    // A file that breaks off inside the magic agrees with TSRL as far as it goes, even when it is
    // empty, so it is a cut level file (1) and not one of another kind (2).
    for (const char* start : {"", "T", "TSR"}) {
        dir.Write("SHORT.TSR", start);
        ToolRun run = RunInProcess({"levels", dir / "SHORT.TSR"});
        EXPECT_EQ(run.status, 1) << start;
        EXPECT_TRUE(Lines(run.out).back().ends_with(", a part of the magic only: cut off, no end marker")) << run.out;
    }

    dir.Write("CUT.TSR", std::string("TSRL"));
    // The magic is whole but nothing follows it: no entry was read, and the four zero bytes of the
    // end marker are missing.
    ToolRun cut = RunInProcess({"levels", dir / "CUT.TSR"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(Lines(cut.out).back(), dir / "CUT.TSR" + ": no end marker after entry 0 (the file ends at byte 4): cut off");
}

// The largest level lvlcarve writes (a title line of 255 characters, 18 rows past 255) is a level;
// one byte more is malformed, so a run unpacks and writes no more than a level a size word.
TEST(VlxInfoCommands, AnEntryThatUnpacksPastTheLargestLevelIsMalformed) {
    TempDir dir;
    // The title and the rows are all longer than lvlcarve keeps. Uncut, the 18 rows alone would
    // take 18 * 302 = 5436 bytes, more than the 4884 expected below.
    std::string pack = ";" + std::string(300, 'T') + "\r\n";
    for (int row = 0; row < 18; ++row) pack += std::string(300, '#') + "\r\n";
    dir.Write("PACK.TXT", pack);
    ASSERT_EQ(RunTool("lvlcarve", {"PACK.TXT"}, dir.Path()).status, 0);
    std::string largest = dir.Read("00000001.lev");
    // The same 4884 stands in the message for the larger file: the most that lvlcarve writes and
    // the most that levels accepts have to stay equal.
    EXPECT_EQ(largest.size(), 4884u);
    auto joined = [](const std::string& level) {
        std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
        return "TSRL" + Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end()) +
               std::string(4, '\0');
    };
    dir.Write("LARGEST.TSR", joined(largest));
    ToolRun fits = RunInProcess({"levels", dir / "LARGEST.TSR", dir / "fits"});
    EXPECT_EQ(fits.status, 0) << fits.out;
    EXPECT_EQ(dir.Read("fits/00000001.lev"), largest);

    // 4885 bytes, one past the limit. The stream is packed just as the one before, so its length
    // alone makes it malformed.
    dir.Write("LARGER.TSR", joined(largest + "#"));
    ToolRun over = RunInProcess({"levels", dir / "LARGER.TSR", dir / "over"});
    EXPECT_EQ(over.status, 1);
    std::vector<std::string> lines = Lines(over.out);
    ASSERT_EQ(lines.size(), 5u) << over.out;
    EXPECT_TRUE(lines[2].ends_with("-  (malformed)")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with(dir / "LARGER.TSR" + ": entry 1 at byte 4: it unpacks to more than 4884 bytes, more "
                                                          "than a level file holds (at byte "))
        << lines[3];
    // The directory is made even though no level goes into it; if it were missing, the iterator in
    // Names would throw.
    EXPECT_EQ(lines[4], "0 level files written to " + dir / "over");
    EXPECT_EQ(Names(dir / "over"), std::vector<std::string>{});
}

// More findings than are kept for the lines after the table: they are worked out again, the same
// lines in the same order.
TEST(VlxInfoCommands, ReportsEveryFindingOfManyMalformedLevels) {
    TempDir dir;
    constexpr int Malformed = 20000;
    std::string joined = "TSRL";
    // A malformed entry takes 3 bytes: a size word of 1 and one byte of stream. After entry 101 (i
    // = 100) comes an empty level, a size word of 0 alone. That is entry 102 at byte 4 + 101 * 3 =
    // 307, and entry 103 follows at 309.
    for (int i = 0; i < Malformed; ++i) joined += Le16(1) + "\xff" + (i == 100 ? Le16(0) : "");
    dir.Write("MANY.TSR", joined + std::string(4, '\0'));
    ToolRun run = RunInProcess({"levels", dir / "MANY.TSR"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = Lines(run.out);
    // Two head lines, 20001 rows (the empty level has one too), 20000 findings and one warning.
    ASSERT_EQ(lines.size(), 2u + (Malformed + 1) + Malformed + 1);
    std::string prefix = dir / "MANY.TSR" + ": entry ";
    EXPECT_TRUE(lines[2 + Malformed + 1].starts_with(prefix + "1 at byte 4: ")) << lines[2 + Malformed + 1];
    // The findings of entries 1 to 101 have the indexes 0 to 100. Entry 102 brings a warning and
    // no finding, so index 101 belongs to entry 103.
    EXPECT_TRUE(lines[2 + Malformed + 1 + 101].starts_with(prefix + "103 at byte 309: ")) << lines[2 + Malformed + 1 + 101];
    EXPECT_TRUE(lines[lines.size() - 2].starts_with(prefix + std::to_string(Malformed + 1) + " at byte ")) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), dir / "MANY.TSR" + ": warning: entry 102 at byte 307: size 0, an empty level; a reader that takes "
                                               "a zero size word for the end marker stops there");
    // The JSON keeps findings and warnings in two arrays, with the texts of the lines above but
    // without the path in front. The ending shows that the empty level is the one warning.
    ToolRun json = RunInProcess({"levels", dir / "MANY.TSR", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"problems\":[\"entry 1 at byte 4: "), std::string::npos);
    EXPECT_TRUE(json.out.ends_with("\"warnings\":[\"entry 102 at byte 307: size 0, an empty level; a reader that takes a zero "
                                   "size word for the end marker stops there\"]}\n"));
}

TEST(VlxInfoCommands, UsageAndUnreadableInputEndWithStatusTwo) {
    TempDir dir;
    struct Case {
        std::vector<std::string> words;
        std::string firstError;
    };
    // The first rows have faults in the words: "list a b" is refused for its number of operands,
    // before a is looked for. The later rows have good words and a path that cannot be read, a
    // directory among them, and give the reason after the path.
    const std::vector<Case> cases = {
        {{}, "vlxinfo: no command"},
        {{"show", "x"}, "vlxinfo: unknown command 'show'"},
        {{"list"}, "vlxinfo: missing operand for list"},
        {{"list", "a", "b"}, "vlxinfo: too many operands for list"},
        {{"list", "-x", "a"}, "vlxinfo: unknown option '-x' for list"},
        {{"map", "a", "--json"}, "vlxinfo: unknown option '--json' for map"},
        {{"levels", "a", "--show"}, "vlxinfo: option '--show' needs a value"},
        {{"list", dir / "none.vlx"}, "vlxinfo: " + dir / "none.vlx" + ": No such file or directory"},
        {{"list", dir.Path()}, "vlxinfo: " + dir.Path() + ": Is a directory"},
        {{"check", dir / "none.vlx"}, "vlxinfo: " + dir / "none.vlx" + ": No such file or directory"},
        {{"deps", dir / "none.lst", "x"}, "vlxinfo: " + dir / "none.lst" + ": cannot be opened (missing or not readable)"},
        {{"levels", dir / "none.tsr"}, "vlxinfo: " + dir / "none.tsr" + ": No such file or directory"},
    };
    for (const Case& row : cases) {
        ToolRun run = RunInProcess(row.words);
        EXPECT_EQ(run.status, 2) << row.firstError;
        EXPECT_EQ(run.out, "");
        // ASSERT, because the next line takes the first line of the text and needs one to be
        // there.
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(Lines(run.err)[0], row.firstError);
    }
}

// Each status as the README's table gives it, with the line that says why.
TEST(VlxInfoCommands, EndsWithTheStatusOfTheTable) {
    TempDir dir;
    std::string image = MakeImage({{"A       .BIN", "a"}});
    dir.Write("D.VLX", image);
    // The first four bytes alone change, to 58 59 5A 21 in hex; the rest is still that of a good
    // image.
    dir.Write("NOT.VLX", "XYZ!" + image.substr(4));
    std::string negative = image;
    // As a signed number FFFFFFF0h is -16, which lies before the image. list still shows the row
    // and ends with 0, with a dash for the bank and a question mark for the length.
    negative.replace(8 + 12, 4, Le32(0xFFFFFFF0));
    dir.Write("NEG.VLX", negative);
    dir.Write("LOWER.VLX", MakeImage({{"a       .bin", "a"}}));
    std::string level = "#\r\n";
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    std::string entry = Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end());
    // Two size words of 0 in a row look just like the end marker, but another entry follows, so
    // they count as two empty levels, entries 2 and 3. The first begins at 4 + entry.size(),
    // behind the magic and entry 1.
    dir.Write("EMPTY.TSR", "TSRL" + entry + Le16(0) + Le16(0) + entry + std::string(4, '\0'));
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string line;  // a line of standard output, or the first of standard error with status 2
    };
    // Some rows turn on how the words are read. With -h the usage is printed and x is not opened.
    // After --svg the word --help is the option's value and no request, so map goes on to its
    // image and fails there. An offset may have no space on either side and no minus sign, while
    // $0 is a hexadecimal zero.
    const std::vector<Case> cases = {
        {{"check", dir / "NOT.VLX"}, 2, "vlxinfo: " + dir / "NOT.VLX" + ": not a VLX image (magic 58 59 5A 21)"},
        {{"check", dir / "NOT.VLX", "--offset", "0"}, 2, "vlxinfo: " + dir / "NOT.VLX" + ": not a VLX image (magic 58 59 5A 21)"},
        {{"list", "--help"}, 0, "usage: vlxinfo list IMAGE [--offset N] [--json]"},
        {{"levels", "x", "-h"}, 0, "usage: vlxinfo list IMAGE [--offset N] [--json]"},
        {{"map", dir / "none.vlx", "--svg", "--help"}, 2, "vlxinfo: " + dir / "none.vlx" + ": No such file or directory"},
        {{"list", dir / "D.VLX", "--offset", " 5"}, 2, "vlxinfo: ' 5' is not a valid number for --offset"},
        {{"list", dir / "D.VLX", "--offset", "5 "}, 2, "vlxinfo: '5 ' is not a valid number for --offset"},
        {{"list", dir / "D.VLX", "--offset", "-16"}, 2, "vlxinfo: '-16' is not a valid number for --offset"},
        {{"list", dir / "D.VLX", "--offset", "$0"}, 0, "    1  A.BIN         00000020h      0:0020h      1           1"},
        {{"list", dir / "NEG.VLX"}, 0, "    1  A.BIN         FFFFFFF0h            -      1           ?"},
        {{"check", dir / "LOWER.VLX"}, 1,
         dir / "LOWER.VLX" + ": entry 1 (a.bin): the name holds lower-case letters, which vlxbuild stores upper case; a "
                             "rebuild stores another"},
        {{"levels", dir / "EMPTY.TSR"}, 0,
         dir / "EMPTY.TSR" + ": warning: entries 2 to 3 from byte " + std::to_string(4 + entry.size()) +
             ": size 0, an empty level; a reader that takes a zero size word for the end marker stops there"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.line);
        ToolRun run = RunInProcess(row.words);
        EXPECT_EQ(run.status, row.status) << run.out << run.err;
        // With status 2 the reason is on standard error; with 0 and 1 the line belongs to the
        // report on standard output.
        std::vector<std::string> lines = Lines(row.status == 2 ? run.err : run.out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.line), lines.end()) << run.out << run.err;
    }
}

// The program runs as a process of its own here and not through RunInProcess, so its real exit
// status and its real standard output are what is tested.
TEST(VlxInfoProgram, AnswersHelpAndVersionAndFailsOnAnUnwritableOutput) {
    TempDir dir;
    RunResult version = RunTool("vlxinfo", {"--version"}, dir.Path());
    EXPECT_EQ(version.status, 0);
    // The macro must expand to a string literal, which the compiler joins with the two beside it.
    EXPECT_EQ(version.output, "vlxinfo " SUITE_PROJECT_VERSION "\n");
    RunResult help = RunTool("vlxinfo", {"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("usage: vlxinfo list IMAGE")) << help.output;
    dir.Write("D.VLX", MakeImage({{"A       .BIN", "a"}}));
    RunOptions full;
    // A write to /dev/full fails as on a full disk. Buffered output may meet that error only when
    // it is flushed at the end, so a tool that did not look there would lose the listing and still
    // end with 0.
    full.stdoutPath = "/dev/full";
    EXPECT_EQ(RunTool("vlxinfo", {"list", "D.VLX"}, dir.Path(), full).status, 2);
    // The tool runs inside the directory and gets a bare name, so the line begins with D.VLX as
    // typed and has no directory in front.
    RunResult check = RunTool("vlxinfo", {"check", "D.VLX"}, dir.Path());
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "D.VLX: ok\n");
}

}  // namespace
