// diff of two images whose entries are joined level files: the changed levels under the entry's
// line and in its "joined" member, as diff of the two joined files gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "encoder.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo_test;

// Packs one level and puts its packed length in front through Le16, so an entry is two bytes
// longer than its packed stream. The "a level added" pair takes those 2 off Entry(Three).size() to
// get the packed size that diff prints.
std::string Entry(const std::string& level) {
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    return Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end());
}

// The four zero bytes after the last entry are the end marker. They are built with std::string(4,
// '\0') because a literal made of zero bytes would convert to an empty string.
std::string Joined(const std::vector<std::string>& levels) {
    std::string bytes = "TSRL";
    for (const std::string& level : levels) bytes += Entry(level);
    return bytes + std::string(4, '\0');
}

const std::string One = "; One\r\n#####\r\n#@ .#\r\n#####\r\n";
const std::string Two = "; Two\r\n####\r\n#@$#\r\n####\r\n";
// Differs from Two in two bytes: the title line takes 7 bytes and the first row 6, so byte 13 is
// the wall and bytes 14 and 15 turn from "@$" into " @". Both levels are 25 bytes long, which
// gives the "25 -> 25" below.
const std::string TwoMoved = "; Two\r\n####\r\n# @#\r\n####\r\n";
const std::string Three = "; Three\r\n###\r\n#@#\r\n###\r\n";

struct ImagePair {
    std::string what;
    std::string a;  // LEVELS.TSR in A
    std::string b;  // and in B
    // Each string need only be the start of the printed line, so a pair can leave out sizes it
    // does not care about. The number of strings must match exactly.
    std::vector<std::string> levelLines;  // under the entry's line, without their indent
    std::string joinedKind;  // "both", "a", "b" or "" (no "joined" member)
    int added = 0, removed = 0, changed = 0;
};

TEST(VlxInfoJoinedEntryDiff, SaysWhichLevelsOfAJoinedEntryChanged) {
    std::string noise = SeededBytes(60, 4);
    // Levels are matched by their position, not by title or content. Taking One out of {One, Two}
    // therefore shows as level 1 changed from "One" to "Two" and level 2 removed. The two cut
    // files differ in length, so the entry still counts as changed, but neither side gets level
    // lines.
    std::vector<ImagePair> pairs = {
        {"a level changed", Joined({One, Two}), Joined({One, TwoMoved}),
         {"~ level 2 \"Two\": 2 bytes differ, the first at byte 14 (25 -> 25 bytes unpacked)",
          "2 levels -> 2 levels: 0 levels added, 0 removed, 1 changed"},
         "both", 0, 0, 1},
        {"a level added", Joined({One}), Joined({One, Three}),
         {"+ level 2 \"Three\": " + std::to_string(Entry(Three).size() - 2) + " bytes packed, " +
              std::to_string(Three.size()) + " unpacked",
          "1 level -> 2 levels: 1 level added, 0 removed, 0 changed"},
         "both", 1, 0, 0},
        {"a level removed", Joined({One, Two}), Joined({Two}),
         {"~ level 1 \"One\" -> \"Two\": ", "- level 2 \"Two\": ", "2 levels -> 1 level: 0 levels added, 1 removed, 1 changed"},
         "both", 0, 1, 1},
        {"a joined file in A only", Joined({One}), noise, {"a joined level file in A.VLX only"}, "a"},
        {"a joined file in B only", noise, Joined({One}), {"a joined level file in B.VLX only"}, "b"},
        {"a cut joined file is not one", Joined({One}).substr(0, 10), Joined({One}).substr(0, 12), {}, ""},
        {"equal joined entries", Joined({One, Two}), Joined({One, Two}), {}, ""},
    };
    for (const ImagePair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        TempDir dir;
        // KEEP.BIN differs in every pair, so that each diff has something to say.
        dir.Write("A.VLX", MakeImage({{"LEVELS  .TSR", pair.a}, {"KEEP    .BIN", SeededBytes(40, 1)}}));
        dir.Write("B.VLX", MakeImage({{"LEVELS  .TSR", pair.b}, {"KEEP    .BIN", SeededBytes(40, 2)}}));
        std::string a = dir / "A.VLX";
        std::string b = dir / "B.VLX";
        ToolRun text = RunInProcess({"diff", a, b});
        EXPECT_EQ(text.status, 1) << text.err;
        std::vector<std::string> lines = Lines(text.out);
        auto entry = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("~ LEVELS.TSR"); });
        bool entryChanged = pair.a != pair.b;
        // This has to be an ASSERT: the loop below starts at entry + 1, which must not be formed
        // from lines.end().
        ASSERT_EQ(entry != lines.end(), entryChanged) << text.out;
        // The levels' lines follow the entry's line, each indented; the next file's line comes after them.
        std::vector<std::string> under;
        if (entryChanged) {
            for (auto line = entry + 1; line != lines.end() && line->starts_with("  "); ++line) under.push_back(line->substr(2));
        }
        // Stops the test on a different count, since the loop below indexes levelLines with the
        // positions of under.
        ASSERT_EQ(under.size(), pair.levelLines.size()) << text.out;
        for (std::size_t i = 0; i < under.size(); ++i) {
            std::string expected = pair.levelLines[i];
            // The table holds the bare name, while the tool prints the path it was given. The 5 is
            // the length of "A.VLX", and the path put in its place ends in that same name.
            if (expected.find("A.VLX") != std::string::npos) expected.replace(expected.find("A.VLX"), 5, a);
            if (expected.find("B.VLX") != std::string::npos) expected.replace(expected.find("B.VLX"), 5, b);
            EXPECT_TRUE(under[i].starts_with(expected)) << under[i] << "\nexpected: " << expected;
        }
        // KEEP.BIN alone gives "1 changed"; together with LEVELS.TSR it is "2 changed".
        EXPECT_TRUE(lines.back().ends_with("1 changed") || lines.back().ends_with("2 changed")) << text.out;

        ToolRun json = RunInProcess({"diff", a, b, "--json"});
        EXPECT_EQ(json.status, 1) << json.err;
        std::string& out = json.out;
        std::size_t levels = out.find("\"name\":\"LEVELS.TSR\"");
        std::size_t keep = out.find("\"name\":\"KEEP.BIN\"");
        ASSERT_NE(keep, std::string::npos) << out;
        // Takes the text from the LEVELS.TSR name up to the KEEP.BIN name if that comes later. If
        // KEEP.BIN comes first, the unsigned difference wraps to a huge count and substr stops at
        // the end of the output. An unchanged entry is not listed, and the empty item then passes
        // the check for no "joined" member.
        std::string item = levels == std::string::npos ? "" : out.substr(levels, keep - levels);
        if (pair.joinedKind.empty()) {
            EXPECT_EQ(item.find("\"joined\""), std::string::npos) << out;
            continue;
        }
        if (pair.joinedKind != "both") {
            // With a joined file on one side there is nothing to match level by level, so "levels"
            // is null rather than an empty array.
            EXPECT_NE(item.find(std::string("\"joined\":{\"a\":") + (pair.joinedKind == "a" ? "true,\"b\":false" : "false,\"b\":true") +
                                ",\"levels\":null}"),
                      std::string::npos)
                << out;
            continue;
        }
        EXPECT_NE(item.find("\"joined\":{\"a\":true,\"b\":true,\"levels\":[{\"index\":"), std::string::npos) << out;
        // The closing "}}" pins the three counts as the last members of "joined", and "joined" as
        // the last member of the file's item.
        EXPECT_NE(item.find(",\"added\":" + std::to_string(pair.added) + ",\"removed\":" + std::to_string(pair.removed) +
                            ",\"changed\":" + std::to_string(pair.changed) + "}}"),
                  std::string::npos)
            << out;
    }
}

// The same through the real tools: a pack carved, joined and stored in an image, then edited.
TEST(VlxInfoJoinedEntryDiff, ImagesBuiltByTheToolsShowTheLevelsThatChanged) {
    TempDir dir;
    for (auto [side, pack] : {std::pair{"a", One + Two}, std::pair{"b", One + TwoMoved + Three}}) {
        std::string at = dir / side;
        std::filesystem::create_directory(at);
        dir.Write(std::string(side) + "/pack.txt", pack);
        dir.Write(std::string(side) + "/BUILD.LST", "LEVELS.TSR\r\n");
        std::filesystem::copy_file(ToolPath("apack"), at + "/APACK.EXE");
        // The order matters: lvlcarve splits pack.txt into level files, lvlmerge joins those into
        // LEVELS.TSR, and vlxbuild stores the file that BUILD.LST names. lvlmerge runs where the
        // copy of apack lies as APACK.EXE.
        ASSERT_EQ(RunTool("lvlcarve", {"pack.txt"}, at).status, 0);
        RunResult merged = RunTool("lvlmerge", {"LEVELS.TSR"}, at);
        ASSERT_EQ(merged.status, 0) << merged.output;
        ASSERT_EQ(RunTool("vlxbuild", {"BUILD.LST", "DATA.VLX"}, at).status, 0);
    }
    RunResult diff = RunTool("vlxinfo", {"diff", "a/DATA.VLX", "b/DATA.VLX"}, dir.Path());
    EXPECT_EQ(diff.status, 1);
    // The sizes fit together: level 3 adds 19 packed bytes and its 2 length bytes, and 50 + 21 =
    // 71. The single directory entry ends at 8 + 18 = 26, so the data starts at 32, which is 20h.
    EXPECT_EQ(Lines(diff.output),
              (std::vector<std::string>{
                  "~ LEVELS.TSR at 00000020h: resized 50 -> 71 bytes, 9 bytes differ, the first at byte 37",
                  "  ~ level 2 \"Two\": 2 bytes differ, the first at byte 14 (25 -> 25 bytes unpacked)",
                  "  + level 3 \"Three\": 19 bytes packed, 24 unpacked",
                  "  2 levels -> 3 levels: 1 level added, 0 removed, 1 changed",
                  "a/DATA.VLX (1 file, 16384 bytes) -> b/DATA.VLX (1 file, 16384 bytes): 0 files added, 0 removed, 1 changed"}));
    RunResult same = RunTool("vlxinfo", {"diff", "a/DATA.VLX", "a/DATA.VLX"}, dir.Path());
    EXPECT_EQ(same.status, 0) << same.output;
}

}  // namespace
