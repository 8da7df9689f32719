// The round trips, with the real vlxbuild and lvlmerge: images from random build lists extracted and
// built again byte for byte, joined level files unpacked back into the level files they were made
// from, and every image that an interrupted vlxbuild leaves recognised as cut off.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>

#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo_test;

std::string RandomName(std::mt19937& random) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    std::string name;
    int length = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) name += letters[random() % letters.size()];
    if (random() % 4 != 0) {
        // A name that ends in a dot is written under another name (Windows drops the dot), so it
        // comes back as another name: the extraction tests have it.
        name += '.';
        int extension = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < extension; ++i) name += letters[random() % 26];
    }
    return name;
}

std::size_t RandomSize(std::mt19937& random) {
    // Around the 16-byte steps, the bank edges, 0 bytes, 65536 bytes and more.
    const std::vector<std::size_t> edges = {0, 1, 15, 16, 17, 31, 32, 16336, 16337, 16383, 16384, 16385, 32768, 65535, 65536, 65537, 81920};
    std::size_t size = edges[random() % edges.size()];
    if (random() % 3 == 0) size += random() % 33;
    return size;
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(VlxInfoRoundTrip, ExtractedFilesBuildTheImageAgainByteForByte) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        std::filesystem::create_directory(dir / "src");
        std::string list;
        std::set<std::string> used;
        int files = static_cast<int>(random() % 10);
        for (int i = 0; i < files; ++i) {
            std::string name = RandomName(random);
            // Names are unique as stored (upper case, the base cut to 8 and the extension to 4).
            if (!used.insert(name).second) continue;
            // On disk in lower case half the time: vlxbuild finds it ignoring case and stores it in upper case.
            std::string onDisk = random() % 2 == 0 ? LowerCase(name) : name;
            dir.Write("src/" + onDisk, SeededBytes(RandomSize(random), static_cast<unsigned>(round * 31 + i)));
            list += "src\\" + name + "\r\n";
        }
        dir.Write("BUILD.LST", list);
        RunResult built = RunTool("vlxbuild", {"BUILD.LST", "FIRST.VLX"}, dir.Path());
        ASSERT_EQ(built.status, 0) << built.output;

        ToolRun extract = RunInProcess({"extract", dir / "FIRST.VLX", dir / "out"});
        ASSERT_EQ(extract.status, 0) << extract.out << extract.err;
        EXPECT_EQ(extract.err, "");
        EXPECT_NE(extract.out.find("builds the image byte for byte"), std::string::npos) << extract.out;
        RunResult rebuilt = RunTool("vlxbuild", {"BUILD.LST", "AGAIN.VLX"}, dir / "out");
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.output;
        ASSERT_EQ(dir.Read("out/AGAIN.VLX"), dir.Read("FIRST.VLX"));

        ToolRun check = RunInProcess({"check", dir / "FIRST.VLX", "BUILD.LST", "-C", dir.Path()});
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

TEST(VlxInfoRoundTrip, TheRebuildRecipeNeverReplacesAnExtractedEntry) {
    TempDir dir;
    dir.Write("NEW.VLX", SeededBytes(100, 1));
    dir.Write("A.BIN", SeededBytes(30, 2));
    dir.Write("BUILD.LST", "NEW.VLX\r\nA.BIN\r\n");
    ASSERT_EQ(RunTool("vlxbuild", {"BUILD.LST", "FIRST.VLX"}, dir.Path()).status, 0);
    ToolRun extract = RunInProcess({"extract", dir / "FIRST.VLX", dir / "out"});
    ASSERT_EQ(extract.status, 0) << extract.err;
    RunResult rebuilt = RunTool("vlxbuild", {"BUILD.LST", "rebuilt-image.vlx"}, dir / "out");
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.output;
    EXPECT_EQ(dir.Read("out/rebuilt-image.vlx"), dir.Read("FIRST.VLX"));
    EXPECT_EQ(dir.Read("out/NEW.VLX"), SeededBytes(100, 1));
    // A short target is matched ignoring case, so new.vlx reaches the entry: vlxbuild refuses it.
    RunResult clash = RunTool("vlxbuild", {"BUILD.LST", "new.vlx"}, dir / "out");
    EXPECT_EQ(clash.status, 5);
    EXPECT_TRUE(clash.output.ends_with("Error: \"new.vlx\" is the listed file \"NEW.VLX\".\r\n")) << clash.output;
    EXPECT_EQ(dir.Read("out/NEW.VLX"), SeededBytes(100, 1));
}

TEST(VlxInfoRoundTrip, JoinedLevelsUnpackIntoTheLevelFilesTheyCameFrom) {
    TempDir dir;
    std::filesystem::create_directory(dir / "levels");
    std::vector<std::string> levels = {"; First\r\n#####\r\n#@$.#\r\n#####\r\n", "", "#\r\n",
                                       "; Wide\r\n" + std::string(200, '#') + "\r\n#" + std::string(198, ' ') + "#\r\n"};
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        std::string level = "; Level " + std::to_string(i) + "\r\n";
        for (int row = 0; row < 1 + static_cast<int>(random() % 18); ++row) {
            std::string line;
            for (int column = 0; column < 1 + static_cast<int>(random() % 30); ++column) line += " #.$@*+"[random() % 7];
            level += line + "\r\n";
        }
        levels.push_back(level);
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%08zu.lev", i + 1);
        dir.Write(std::string("levels/") + name, levels[i]);
    }
    std::filesystem::copy_file(ToolPath("apack"), dir / "levels/APACK.EXE");
    RunResult merged = RunTool("lvlmerge", {"LEVELS.TSR"}, dir / "levels");
    ASSERT_EQ(merged.status, 0) << merged.output;

    ToolRun unpack = RunInProcess({"levels", dir / "levels/LEVELS.TSR", dir / "back"});
    ASSERT_EQ(unpack.status, 0) << unpack.out << unpack.err;
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "back")) {
        ++written;
        EXPECT_EQ(ReadFileBytes(entry.path()), dir.Read("levels/" + entry.path().filename().string())) << entry.path();
    }
    EXPECT_EQ(written, levels.size());
    std::string joined = dir.Read("levels/LEVELS.TSR");
    std::vector<std::string> lines = Lines(unpack.out);
    ASSERT_GE(lines.size(), 4u);
    char row[128];
    std::snprintf(row, sizeof row, "%5d  %6d  %8zu  %4d  %7d  %s", 1,
                  static_cast<unsigned char>(joined[4]) | static_cast<unsigned char>(joined[5]) << 8, levels[0].size(), 3,
                  5, "First");
    EXPECT_EQ(lines[2], row);
    EXPECT_EQ(lines[3], "    2       0         0     0        0  ");

    // A joined file cut anywhere after its magic is reported, with status 1.
    for (std::size_t cut = 4; cut < joined.size(); cut += 7) {
        dir.Write("CUT.TSR", joined.substr(0, cut));
        ToolRun run = RunInProcess({"levels", dir / "CUT.TSR"});
        EXPECT_EQ(run.status, 1) << cut;
        EXPECT_NE(run.out.find("cut off"), std::string::npos) << cut << run.out;
    }
}

TEST(VlxInfoRoundTrip, EveryImageAnInterruptedBuildLeavesIsCutOff) {
    TempDir dir;
    dir.Write("A.BIN", SeededBytes(100, 1));
    dir.Write("B.BIN", SeededBytes(20000, 2));
    dir.Write("C.BIN", SeededBytes(3, 3));
    dir.Write("D.BIN", SeededBytes(16384, 4));
    // Listed so that the data is not written in offset order.
    dir.Write("BUILD.LST", "D.BIN\r\nC.BIN\r\nB.BIN\r\nA.BIN\r\n");
    RunResult whole = RunTool("vlxbuild", {"BUILD.LST", "WHOLE.VLX"}, dir.Path());
    ASSERT_EQ(whole.status, 0);
    std::int64_t length = static_cast<std::int64_t>(dir.Read("WHOLE.VLX").size());
    EXPECT_EQ(RunInProcess({"check", dir / "WHOLE.VLX"}).status, 0);
    std::set<std::int64_t> limits = {0, 1, 4, 8, 50, 80, 256, 16384, 16385, 32768, 40000, 49152, length - 1};
    for (std::int64_t limit = 0; limit < length; limit += 1999) limits.insert(limit);
    for (std::int64_t limit : limits) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        std::filesystem::remove(dir / "CUT.VLX");
        RunOptions options;
        options.fileSizeLimit = limit;
        RunResult cut = RunTool("vlxbuild", {"BUILD.LST", "CUT.VLX"}, dir.Path(), options);
        ASSERT_NE(cut.status, 0);
        ToolRun check = RunInProcess({"check", dir / "CUT.VLX"});
        EXPECT_EQ(check.status, 1) << check.out;
        EXPECT_NE(check.out.find("cut off by an interrupted build"), std::string::npos) << check.out;
    }
}

}  // namespace
