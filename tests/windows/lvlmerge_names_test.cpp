// The level joiner under Windows' own name rules: a name with trailing dots reaches the file without
// them, and a short 8.3 name reaches its long-named file once that exists. Each such second name of
// a level's compressed file is refused before it would be written (status 1), and no input changes.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "same_file.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "windows_paths.h"

using namespace support;

namespace {

namespace fs = std::filesystem;

// The short name the system gives a file of this long name in the directory, found by making one
// for a moment; empty when the volume makes no short names.
std::string ShortNameOf(const TempDir& dir, const std::string& longName) {
    dir.Write(longName, "");
    std::string name = ShortName(dir / longName);
    fs::remove(dir / longName);
    return name;
}

// A name not created yet is the file the system would create: without trailing dots and spaces
// (which no argument word can end with), in any letter case.
TEST(LvlMergeNames, ANewNameIsTheFileTheSystemWouldCreate) {
    TempDir dir;
    const std::optional<FileIdentity> plain = IdentityOf(dir / "level.apk");
    ASSERT_TRUE(plain.has_value());
    for (const char* spelling : {"level.apk.", "LEVEL.APK ", "Level.Apk. . ", "level.apk..."}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(SameFile(IdentityOf(dir / spelling), plain));
    }
    for (const char* other : {"level.ap", "level.apk.x", ".level.apk"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(SameFile(IdentityOf(dir / other), plain));
    }
}

TEST(LvlMergeNames, ANameThatReachesACompressedFileIsRefusedBeforeItIsWritten) {
    const std::string longPacked = "level-number-one.APK";
    struct Case {
        const char* name;
        bool needsShortNames;
        std::map<std::string, std::string> levels;
        std::string destination;  // "<short>" stands for the short name of level-number-one.APK
        std::vector<std::string> lines;
        std::map<std::string, std::string> made;  // the files the run writes, with their bytes
    };
    const Case cases[] = {
        {"a destination with a trailing dot", false, {{"00000001.LEV", "aaa"}, {"00000002.LEV", "bbbb"}}, "00000001.APK.",
         {"Error: 00000001.APK. is the compressed file of 00000001.LEV"}, {}},
        {"a destination with trailing dots", false, {{"00000001.LEV", "aaa"}, {"00000002.LEV", "bbbb"}}, "00000002.apk...",
         {"Error: 00000002.apk... is the compressed file of 00000002.LEV"}, {}},
        {"a destination that is the short name of a level's compressed file", true,
         {{"level-number-one.lev", "one"}, {"two.lev", "two"}}, "<short>",
         {"level-number-one.lev level-number-one.APK", "two.lev two.APK",
          "Error: <short> is the compressed file of level-number-one.lev"},
         {{"level-number-one.APK", "Pone"}, {"two.APK", "Ptwo"}}},
        {"a level whose compressed file is the short name of another's", true,
         {{"level-number-one.lev", "one"}, {"<short>.lev", "tpi"}}, "JOINED.BIN",
         {"level-number-one.lev level-number-one.APK",
          "Error: level-number-one.lev and <short>.lev compress into the same file level-number-one.APK"},
         {{"level-number-one.APK", "Pone"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::string shortName;
        if (row.needsShortNames) {
            shortName = ShortNameOf(dir, longPacked);
            if (shortName.empty()) GTEST_SKIP() << "this volume makes no 8.3 short names";
        }
        const std::string shortBase = shortName.substr(0, shortName.rfind('.'));
        auto spelled = [&](std::string text) {
            for (std::size_t at; (at = text.find("<short>.lev")) != std::string::npos;) text.replace(at, 7, shortBase);
            for (std::size_t at; (at = text.find("<short>")) != std::string::npos;) text.replace(at, 7, shortName);
            return text;
        };
        fs::copy_file(fs::path(SUITE_TEST_DIR) / "fake_apack.exe", dir / "APACK.EXE");
        dir.Write("fake.txt", "copy");
        for (const auto& [name, bytes] : row.levels) dir.Write(spelled(name), bytes);
        std::map<std::string, std::string> before = Files(dir);

        RunResult run = RunTool("lvlmerge", {spelled(row.destination)}, dir.Path());

        EXPECT_EQ(run.status, 1);
        std::vector<std::string> lines;
        for (const std::string& line : row.lines) lines.push_back(spelled(line));
        EXPECT_EQ(run.output, CrLf(lines));
        std::map<std::string, std::string> after = Files(dir);
        after.erase("calls.txt");
        for (const auto& [name, bytes] : before) {
            SCOPED_TRACE("input " + name);
            ASSERT_TRUE(after.contains(name)) << "an input file vanished";
            EXPECT_TRUE(after.at(name) == bytes) << "an input file changed";
            after.erase(name);
        }
        EXPECT_EQ(after, row.made);
    }
}

}  // namespace
