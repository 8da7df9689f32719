// The core against the programs, byte for byte: every image vlxbuild writes for a table of build
// lists, every level file lvlcarve writes for the example pack and generated ones, every level
// compressed by apack at levels 1, 6 and 9, and the joined file of lvlmerge with our compressor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "list_files.h"
#include "temp_dir.h"
#include "test_bytes.h"
#include "tool_runner.h"
#include "vlxcore.h"

namespace {

using vlxcore::Bytes;
using vlxcore::ByteView;

// The view borrows the text. A temporary passed here lives until the end of the full expression,
// which covers a call that takes the view as its argument but not a view kept for later.
ByteView View(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }
std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A build list line, the file it names (relative to the list's directory) and its bytes.
struct ListedCase {
    // Goes into the build list as it stands. It differs from path where the line has a backslash:
    // sub\Deep.Name.Dat is written to disk as sub/Deep.Name.Dat.
    std::string line;
    std::string path;
    std::string bytes;
};

struct ImageCase {
    std::string name;
    std::vector<ListedCase> files;
    std::vector<std::string> missing;  // lines naming no file, after the files
};

// For names without a directory, where the list line and the path on disk are the same. Files of
// one case get different seeds, so that contents put in the wrong place can show.
ListedCase Sized(const std::string& name, std::size_t size, unsigned seed) {
    return {name, name, SeededBytes(size, seed)};
}

// Many files of sizes that cross banks in every way, in an order that is not the names'.
std::vector<ListedCase> ManyFiles() {
    std::vector<ListedCase> files;
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 1000, 8192, 16352, 16353, 16383, 16384, 16385, 40000};
    for (unsigned i = 0; i < 60; ++i) {
        // 37 and 60 have no common factor, so i * 37 % 60 gives each number from 0 to 59 once, in
        // a mixed order: F0, F37, F14 and so on.
        std::string name = "F" + std::to_string((i * 37) % 60) + ".BIN";
        // The 13 sizes repeat while 0, 1 or 2 is added, so over 39 files each size occurs with
        // each addition. For i = 7 it is 16352 + 1 = 16353 bytes.
        files.push_back(Sized(name, sizes[i % std::size(sizes)] + i % 3, i + 1));
    }
    return files;
}

std::vector<ImageCase> ImageCases() {
    std::vector<ImageCase> cases = {
        {"an empty list", {}, {}},
        {"one empty file", {Sized("EMPTY.DAT", 0, 1)}, {}},
        {"one byte", {Sized("ONE.DAT", 1, 2)}, {}},
        // The first file starts at 32 (header 26 bytes): 16352 bytes end exactly at the bank's end.
        {"a file that ends at its bank's end", {Sized("EDGE.DAT", 16352, 3), Sized("NEXT.DAT", 5, 4)}, {}},
        {"a file one byte past its bank's end", {Sized("EDGE.DAT", 16353, 3), Sized("NEXT.DAT", 5, 4)}, {}},
        {"whole banks", {Sized("A.DAT", 16383, 5), Sized("B.DAT", 16384, 6), Sized("C.DAT", 16385, 7)}, {}},
        // The directory holds sizes modulo 65536, and so does the bank rule.
        {"sizes around 65536", {Sized("W1.DAT", 65535, 8), Sized("W2.DAT", 65536, 9), Sized("W3.DAT", 65537, 10),
                                Sized("W4.DAT", 100000, 11)}, {}},
        {"list order against name order", {Sized("zeta.txt", 300, 12), Sized("Alpha.TXT", 20000, 13),
                                           Sized("mid.bin", 7, 14)}, {}},
        {"names cut to 8.3 and folded", {Sized("longfilename.text", 99, 15), Sized("noext", 98, 16),
                                         {"sub\\Deep.Name.Dat", "sub/Deep.Name.Dat", SeededBytes(97, 17)}}, {}},
        {"names that pack alike", {Sized("same.dat", 10, 18), {"dir\\SAME.DAT", "dir/SAME.DAT", SeededBytes(11, 19)}}, {}},
        {"missing files skipped", {Sized("HERE.DAT", 500, 20)}, {"GONE.DAT", "ghost\\X.BIN"}},
        // A line cut at 255 characters names no file, even where its first 255 would.
        {"a line longer than 255 characters", {Sized(std::string(255, 'q'), 3, 21)}, {std::string(300, 'q')}},
        {"many files across banks", ManyFiles(), {}},
    };
    return cases;
}

// Runs vlxbuild in dir on LIST and gives the image.
std::string ProgramImage(const TempDir& dir, const std::string& listName) {
    RunResult run = RunTool("vlxbuild", {listName, "OUT.VLX"}, dir.Path());
    // Not fatal: a failed run is reported, and the function still goes on to read OUT.VLX.
    EXPECT_EQ(run.status, 0) << run.output;
    return dir.Read("OUT.VLX");
}

TEST(CoreAgainstPrograms, BuildsTheImagesVlxbuildWrites) {
    int compared = 0;
    // The vector returned by ImageCases lives as long as the loop, which the views taken from
    // row.files below depend on.
    for (const ImageCase& row : ImageCases()) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::string list;
        std::vector<vlxcore::ListedFile> listed;
        for (const ListedCase& file : row.files) {
            // For sub/Deep.Name.Dat this makes sub; for a plain name the parent is the scratch
            // directory, which already exists, and nothing happens.
            std::filesystem::create_directories(std::filesystem::path(dir / file.path).parent_path());
            dir.Write(file.path, file.bytes);
            list += file.line + "\r\n";
            listed.push_back({file.line, View(file.bytes)});
        }
        // Lines that name no file reach only the list on disk, not listed, which needs bytes for
        // each of its files.
        for (const std::string& line : row.missing) list += line + "\r\n";
        dir.Write("BUILD.LST", list);
        std::string expected = ProgramImage(dir, "BUILD.LST");

        // BuildImage takes contents and cannot be told of a missing file, so a case with missing
        // lines is compared only through its list file below.
        if (row.missing.empty()) {
            vlxcore::Result<Bytes> built = vlxcore::BuildImage(listed);
            ASSERT_TRUE(built) << built.error().message;
            EXPECT_TRUE(AsText(*built) == expected);
        }
        vlxcore::Result<vlxcore::BuiltImage> fromList = vlxcapi::BuildImageFromListFile("BUILD.LST", dir.Path());
        ASSERT_TRUE(fromList) << fromList.error().message;
        EXPECT_TRUE(AsText(fromList->bytes) == expected);
        std::vector<std::string> cut;
        // notFound holds the line as cut at 255 characters: the line of 300 q comes back as 255 q,
        // although a file of that name exists. substr leaves shorter lines as they are.
        for (const std::string& line : row.missing) cut.push_back(line.substr(0, 255));
        EXPECT_EQ(fromList->notFound, cut);
        ++compared;
    }
    std::cout << "[ compared ] " << compared << " images with vlxbuild's\n";
}

// The demo's image: the example data with the joined file of the example pack in levels/.
TEST(CoreAgainstPrograms, BuildsTheExampleImage) {
    TempDir dir;
    std::filesystem::copy(SUITE_SOURCE_DIR "/examples/data", dir.Path(), std::filesystem::copy_options::recursive);
    vlxcore::CarvedPack carved = vlxcore::CarveLevelPack(View(ReadFileBytes(SUITE_SOURCE_DIR "/examples/levels.txt")));
    std::vector<vlxcore::NamedFile> levels;
    for (const vlxcore::LevelFile& level : carved.levels) levels.push_back({level.name, level.bytes});
    vlxcore::Result<Bytes> joined = vlxcore::MergeLevels(levels);
    ASSERT_TRUE(joined);
    // The joined file must be in place before the program and the core run, since both build from
    // this same directory and list.
    std::filesystem::create_directory(dir / "levels");
    dir.Write("levels/LEVELS.TSR", AsText(*joined));
    std::string expected = ProgramImage(dir, "BUILD.LST");
    vlxcore::Result<vlxcore::BuiltImage> built = vlxcapi::BuildImageFromListFile("BUILD.LST", dir.Path());
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_TRUE(AsText(built->bytes) == expected);
    // Equal images alone would also come from both sides skipping the same file; this shows that
    // the list's files were found.
    EXPECT_TRUE(built->notFound.empty());
}

// A level pack made from a seed: titles of both kinds, blank lines, rows with trailing spaces,
// long rows, levels of more than 18 rows, every line end, and a Ctrl-Z before the end now and then.
std::string GeneratedPack(unsigned seed) {
    // The seed is the only input of the pack. Unsigned arithmetic wraps modulo 2^32, which the
    // generator relies on.
    std::uint32_t state = seed * 2654435761u + 7;
    auto next = [&](std::uint32_t range) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps (the lowest just alternates),
        // so the low 8 are dropped before the remainder is taken.
        return (state >> 8) % range;
    };
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string pack;
    for (int level = 0; level < 25; ++level) {
        switch (next(4)) {
            case 0: pack += "; Level " + std::to_string(level) + "  "; break;
            case 1: pack += "'Quoted title " + std::to_string(level) + "'"; break;
            case 2: pack += ";"; break;
            default: break;
        }
        // Added in the default case too, where no title was written, so that the level then starts
        // with an empty line.
        pack += ends[next(3)];
        // About one level in eight draws from 1 to 30 rows and can pass the limit of 18; the
        // others have 1 to 18.
        std::uint32_t rows = 1 + next(next(8) == 0 ? 30 : 18);
        for (std::uint32_t r = 0; r < rows; ++r) {
            // About one row in sixteen is 300 wide, past the 255 characters a level file's row may
            // have; the others are 1 to 40.
            std::size_t width = next(16) == 0 ? 300 : 1 + next(40);
            std::string row;
            // The literal has 7 characters, so the index 0 to 6 does not reach its closing zero.
            for (std::size_t c = 0; c < width; ++c) row += "#.$@+* "[next(7)];
            // A row of spaces alone would be a blank line in the middle of a level. The width is
            // at least 1, so row[0] exists.
            if (row.find_first_not_of(' ') == std::string::npos) row[0] = '#';
            pack += row + std::string(next(3), ' ') + ends[next(3)];
        }
        // A "\n" drawn here after a row that ended in "\r" joins it to form one "\r\n", so not
        // every draw leaves an empty line.
        if (next(2) == 0) pack += ends[next(3)];
    }
    // Of the seeds 1 to 4 used below only 3 gets this tail. The hex escape ends at the first '#',
    // which is no hex digit.
    if (seed % 3 == 0) pack += "\x1A#### after the end\r\n";
    return pack;
}

struct PackCase {
    std::string name;
    std::string pack;
};

std::vector<PackCase> PackCases() {
    std::vector<PackCase> cases = {{"the example pack", ReadFileBytes(SUITE_SOURCE_DIR "/examples/levels.txt")}};
    for (unsigned seed = 1; seed <= 4; ++seed) cases.push_back({"generated pack " + std::to_string(seed), GeneratedPack(seed)});
    return cases;
}

// The files of dir but the given one, by name.
std::map<std::string, std::string> FilesOf(const TempDir& dir, const std::string& except) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = entry.path().filename().string();
        if (name != except) files[name] = dir.Read(name);
    }
    return files;
}

// The numbers of the "Level N is too big" lines of a console.
std::vector<std::int64_t> TooBigNumbers(const std::string& console) {
    std::vector<std::int64_t> numbers;
    // The step of 6 is the length of "Level ". For "Level 12 is too big" at position 0 the ending
    // is found at 8, so the number is the 8 - 0 - 6 = 2 characters from position 6.
    for (std::size_t at = 0; (at = console.find("Level ", at)) != std::string::npos; at += 6) {
        std::size_t end = console.find(" is too big\r\n", at);
        if (end != std::string::npos) numbers.push_back(std::stoll(console.substr(at + 6, end - at - 6)));
    }
    return numbers;
}

TEST(CoreAgainstPrograms, CarvesTheLevelFilesLvlcarveWritesAndCompressesEachAsApack) {
    int levels = 0;
    int streams = 0;
    for (const PackCase& row : PackCases()) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write("PACK.TXT", row.pack);
        RunResult run = RunTool("lvlcarve", {"PACK.TXT"}, dir.Path());
        ASSERT_EQ(run.status, 0) << run.output;
        // Read before the apack runs below, which write OUT.APK into the same directory; that file
        // would otherwise count as one of lvlcarve's.
        std::map<std::string, std::string> expected = FilesOf(dir, "PACK.TXT");

        vlxcore::CarvedPack carved = vlxcore::CarveLevelPack(View(row.pack));
        std::map<std::string, std::string> made;
        for (const vlxcore::LevelFile& level : carved.levels) made[level.name] = AsText(level.bytes);
        // Comparing whole maps covers names and bytes at once, and a file that only one side made
        // fails too.
        EXPECT_EQ(made, expected);
        EXPECT_EQ(carved.tooBig, TooBigNumbers(run.output));
        levels += static_cast<int>(carved.levels.size());

        for (const vlxcore::LevelFile& level : carved.levels) {
            for (int compression : {1, 6, 9}) {
                SCOPED_TRACE(level.name + " at level " + std::to_string(compression));
                // apack reads the file lvlcarve left on disk, while the core compresses its own
                // carved bytes; the map comparison above is what ties the two together.
                RunResult packed = RunTool("apack", {"-q", "-" + std::to_string(compression), level.name, "OUT.APK"}, dir.Path());
                ASSERT_EQ(packed.status, 0);
                vlxcore::Result<Bytes> stream = vlxcore::Compress(level.bytes, compression);
                ASSERT_TRUE(stream);
                EXPECT_TRUE(AsText(*stream) == dir.Read("OUT.APK"));
                // The limit is exactly the level's size, so this also shows that output which just
                // reaches the limit is accepted.
                vlxcore::Result<Bytes> back = vlxcore::Decompress(*stream, level.bytes.size());
                ASSERT_TRUE(back);
                EXPECT_EQ(*back, level.bytes);
                ++streams;
            }
        }
    }
    std::cout << "[ compared ] " << levels << " level files with lvlcarve's, " << streams << " streams with apack's\n";
}

TEST(CoreAgainstPrograms, MergesAndJoinsAsLvlmerge) {
    int joined = 0;
    for (const PackCase& row : PackCases()) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        vlxcore::CarvedPack carved = vlxcore::CarveLevelPack(View(row.pack));
        std::vector<vlxcore::NamedFile> files;
        for (const vlxcore::LevelFile& level : carved.levels) {
            dir.Write(level.name, AsText(level.bytes));
            files.push_back({level.name, level.bytes});
        }
        // apack is placed beside the level files under the name APACK.EXE, so that lvlmerge
        // compresses with it and its streams can be compared with the core's.
        std::filesystem::copy_file(ToolPath("apack"), dir / "APACK.EXE");
        // Sets the mode outright, so the copy can be executed whatever permissions it arrived
        // with.
        ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), 0755), 0);
        RunResult run = RunTool("lvlmerge", {"LEVELS.TSR"}, dir.Path());
        ASSERT_EQ(run.status, 0) << run.output;
        std::string expected = dir.Read("LEVELS.TSR");

        // The core does both phases here, from the plain level files in carved order to the joined
        // file.
        vlxcore::Result<Bytes> merged = vlxcore::MergeLevels(files, vlxcore::DefaultLevel);
        ASSERT_TRUE(merged) << merged.error().message;
        EXPECT_TRUE(AsText(*merged) == expected);

        // Phase 2 alone: the compressed files lvlmerge made, in its name order.
        std::map<std::string, std::string> all = FilesOf(dir, "LEVELS.TSR");
        std::vector<std::string> packed;
        for (const auto& [name, bytes] : all) {
            // The directory also holds the level files and APACK.EXE; only the compressed ones go
            // into the joined file.
            if (name.ends_with(".APK")) packed.push_back(bytes);
        }
        // Filled only once packed is complete: growing that vector can move its strings, and views
        // taken earlier would then point at freed memory.
        std::vector<ByteView> views;
        for (const std::string& bytes : packed) views.push_back(View(bytes));
        vlxcore::Result<Bytes> made = vlxcore::JoinLevels(views);
        ASSERT_TRUE(made);
        EXPECT_TRUE(AsText(*made) == expected);
        ++joined;
    }
    std::cout << "[ compared ] " << joined << " joined files with lvlmerge's\n";
}

// The lines `vlxinfo check` prints for the findings, without its closing count.
std::vector<std::string> CheckLines(const std::string& file, const std::vector<vlxcore::Finding>& findings) {
    std::vector<std::string> lines;
    for (const vlxcore::Finding& finding : findings) {
        lines.push_back(file + ": " + (finding.severity == vlxcore::Severity::Warning ? "warning: " : "") + finding.text);
    }
    return lines;
}

// Splits at each LF and leaves the LF out. Text after the last LF is dropped, and empty output
// gives no lines.
std::vector<std::string> ConsoleLines(const std::string& output) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(output.substr(at, end - at));
    }
    return lines;
}

// Images as vlxbuild writes them, and crafted ones that check has much to say about.
std::vector<std::pair<std::string, std::string>> ImagesToRead() {
    std::vector<std::pair<std::string, std::string>> images;
    for (const ImageCase& row : ImageCases()) {
        std::vector<vlxcore::ListedFile> listed;
        // The core builds these images itself, without the missing lines; that they equal
        // vlxbuild's is what the first test of this suite shows.
        for (const ListedCase& file : row.files) listed.push_back({file.line, View(file.bytes)});
        vlxcore::Result<Bytes> built = vlxcore::BuildImage(listed);
        if (built) images.emplace_back(row.name, AsText(*built));
    }
    auto record = [](const std::string& name, std::uint32_t offset, std::uint16_t size) {
        // A record is 12 bytes of padded name, 4 of offset and 2 of size, 18 in all. The name may
        // have at most 12 characters, or the unsigned subtraction wraps.
        return name + std::string(12 - name.size(), ' ') + Le32(offset) + Le16(size);
    };
    // The length 4 is needed: built from the literal alone, the string would stop before the zero
    // byte.
    std::string header = std::string("MFS\0", 4) + Le32(3);
    // Read as a signed number, 0xFFFFFFF0 is -16, an offset before the image's start, and
    // 0x7FFFFFF0 lies far past its end.
    images.emplace_back("offsets and sizes out of place", header + record("B.DAT", 0x7FFFFFF0u, 65535) +
                                                              record("A.dat", 0xFFFFFFF0u, 9) + record("C.DAT", 64, 300) +
                                                              SeededBytes(500, 4));
    std::string one = std::string("MFS\0", 4) + Le32(40);
    // The directory ends at 8 + 40 * 18 = 728, and 736 is the next multiple of 16. All 40 entries
    // share the same 5000 bytes there.
    for (int i = 0; i < 40; ++i) one += record("SAME.DAT", 736, 5000);
    images.emplace_back("every entry on one run", one + SeededBytes(20000, 5));
    images.emplace_back("cut off by an interrupted build", std::string(4, '\0') + Le32(1) + record("A.DAT", 32, 7) + "abc");
    images.emplace_back("noise", "MFS" + std::string(1, '\0') + Le32(2) + SeededBytes(300, 6));
    return images;
}

TEST(CoreAgainstPrograms, ReadsAndChecksImagesAsVlxinfo) {
    // The groups compared below are index, offset, stored size, length and the ambiguous flag; the
    // name, bank and bank offset only have to be present in this form. The offset may be negative.
    const std::regex file(R"re(\{"index":(\d+),"name":"[^"]*","offset":(-?\d+),"bank":[^,]*,"bankOffset":[^,]*,"storedSize":(\d+),"length":(null|\d+),"lengthAmbiguous":(true|false)\})re");
    int compared = 0;
    for (const auto& [name, bytes] : ImagesToRead()) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.Write("IMAGE.VLX", bytes);
        // Inside a binary too: the image at $2000 of a file that goes on past it.
        std::string binary = SeededBytes(0x2000, 7) + bytes + SeededBytes(100, 8);
        dir.Write("GAME.BIN", binary);
        for (bool inside : {false, true}) {
            std::string path = inside ? "GAME.BIN" : "IMAGE.VLX";
            std::vector<std::string> words = {"check", path};
            // $2000 is 0x2000, the length of the bytes put in front of the image, and the same
            // offset is given to the core below.
            if (inside) words.insert(words.end(), {"--offset", "$2000"});
            RunResult check = RunTool("vlxinfo", words, dir.Path());
            std::vector<std::string> lines = ConsoleLines(check.output);
            // Fatal, because pop_back on an empty vector is undefined.
            ASSERT_FALSE(lines.empty());
            lines.pop_back();  // the count, or "ok"
            std::string input = inside ? binary : bytes;
            std::vector<vlxcore::Finding> findings = vlxcore::CheckImage(View(input), inside ? 0x2000 : 0);
            EXPECT_EQ(CheckLines(path, findings), lines);
            // The exit status is 0 exactly when no finding is a Problem, so an image with warnings
            // alone still passes.
            EXPECT_EQ(check.status == 0, std::ranges::none_of(findings, [](const vlxcore::Finding& f) {
                          return f.severity == vlxcore::Severity::Problem;
                      }));

            // The file and any --offset words stay; only the command changes, and --json is added
            // at the end.
            words[0] = "list";
            words.push_back("--json");
            RunResult list = RunTool("vlxinfo", words, dir.Path());
            vlxcore::Result<vlxcore::Image> image = vlxcore::ReadImage(View(input), inside ? 0x2000 : 0);
            // Program and core must agree on whether the image can be read at all. Where both
            // refuse it there are no entries to compare, and the loop goes on.
            ASSERT_EQ(list.status == 0, image.ok()) << list.output;
            if (!image) continue;
            // Checking an image already read must give the same lines as checking the raw bytes
            // above.
            EXPECT_EQ(CheckLines(path, vlxcore::CheckImage(*image)), lines);
            std::size_t index = 0;
            // The matches refer into list.output, which must stay unchanged during the loop. The
            // n-th match is compared with the n-th entry.
            for (std::sregex_iterator at(list.output.begin(), list.output.end(), file), end; at != end; ++at, ++index) {
                ASSERT_LT(index, image->entries.size());
                const vlxcore::ImageEntry& entry = image->entries[index];
                EXPECT_EQ((*at)[1], std::to_string(entry.index));
                EXPECT_EQ((*at)[2], std::to_string(entry.offset));
                EXPECT_EQ((*at)[3], std::to_string(entry.storedSize));
                // A negative length in the core is what the program prints as null.
                EXPECT_EQ((*at)[4], entry.length < 0 ? "null" : std::to_string(entry.length));
                EXPECT_EQ((*at)[5], entry.ambiguous ? "true" : "false");
            }
            // The assertion in the loop catches a file too many in the program's list; this one
            // catches a file too few.
            EXPECT_EQ(index, image->entries.size());
            ++compared;
        }
    }
    std::cout << "[ compared ] " << compared << " images with vlxinfo check and list\n";
}

TEST(CoreAgainstPrograms, DecodesJoinedFilesAsVlxinfoLevels) {
    // Group 5 is optional and holds the size, title, rows and columns, so an entry printed with a
    // status alone still matches and is counted.
    const std::regex level(R"re(\{"index":(\d+),"at":(\d+),"packedSize":(\d+),"status":"([^"]*)"(,"unpackedSize":(\d+),"title":(null|"[^"]*"),"rows":(\d+),"columns":(\d+))?)re");
    std::vector<std::string> joinedFiles;
    for (const PackCase& row : PackCases()) {
        vlxcore::CarvedPack carved = vlxcore::CarveLevelPack(View(row.pack));
        std::vector<vlxcore::NamedFile> files;
        for (const vlxcore::LevelFile& file : carved.levels) files.push_back({file.name, file.bytes});
        joinedFiles.push_back(AsText(*vlxcore::MergeLevels(files)));
    }
    // A level that is no stream, and one that unpacks past the longest level file.
    std::string noStream = "\x55\x55";
    std::string bomb = AsText(*vlxcore::Compress(Bytes(20000, '#'), 1));
    // Made by hand, as each level is a 16-bit size followed by that many bytes. The run of 20000
    // equal characters packs small enough for its size to fit.
    joinedFiles.push_back("TSRL" + Le16(2) + noStream + Le16(static_cast<std::uint16_t>(bomb.size())) + bomb + std::string(4, '\0'));
    int compared = 0;
    for (const std::string& bytes : joinedFiles) {
        TempDir dir;
        dir.Write("L.TSR", bytes);
        RunResult run = RunTool("vlxinfo", {"levels", "L.TSR", "--json"}, dir.Path());
        vlxcore::Result<vlxcore::JoinedFile> file = vlxcore::ReadJoinedFile(View(bytes));
        // Succeeds for the hand-made file too: reading checks only the frame around the levels,
        // and a bad stream shows up in DecodeLevel.
        ASSERT_TRUE(file);
        std::size_t index = 0;
        for (std::sregex_iterator at(run.output.begin(), run.output.end(), level), end; at != end; ++at, ++index) {
            ASSERT_LT(index, file->entries.size());
            const vlxcore::JoinedEntry& entry = file->entries[index];
            EXPECT_EQ((*at)[2], std::to_string(entry.at));
            EXPECT_EQ((*at)[3], std::to_string(entry.size));
            vlxcore::Result<vlxcore::DecodedLevel> decoded = vlxcore::DecodeLevel(*file, entry);
            // The program's status is "ok" exactly when the core can decode the level; the wording
            // of other statuses is not compared.
            EXPECT_EQ((*at)[4] == "ok", decoded.ok()) << (*at)[4];
            // Details are compared only when both sides have them: decoded must hold a value, and
            // the optional group must have matched.
            if (decoded && (*at)[5].matched) {
                EXPECT_EQ((*at)[6], std::to_string(decoded->bytes.size()));
                // A level without a title is a bare null in the JSON, which keeps it apart from a
                // quoted title, even an empty one.
                EXPECT_EQ((*at)[7], decoded->hasTitle ? "\"" + decoded->title + "\"" : "null");
                EXPECT_EQ((*at)[8], std::to_string(decoded->rows));
                EXPECT_EQ((*at)[9], std::to_string(decoded->columns));
            }
            ++compared;
        }
        // Fails when the program printed fewer levels than the core read, or when an entry did not
        // have the expected form.
        EXPECT_EQ(index, file->entries.size());
    }
    std::cout << "[ compared ] " << compared << " levels with vlxinfo levels\n";
}

}  // namespace
