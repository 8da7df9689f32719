// The level joiner under Windows' own name rules: a name with trailing dots reaches the file without
// them, and a short 8.3 name reaches its long-named file once that exists. Each such second name of
// a level's compressed file is refused before it would be written (status 1), and no input changes.
// A level file with a device name is refused before anything runs; the compressor starts in a
// directory whose path and the compressor's name together pass 260 characters; and vlxinfo's rule
// lists the level files the joiner's search takes, without hidden and system files.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "same_file.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "windows_paths.h"

using namespace support;
using namespace std::string_literals;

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

// A file of a name that Windows opens as a device, made and removed through the \\?\ form, which
// takes a name as it is (its plain name would reach the device, also when the directory is removed).
class DeviceNamedFile {
public:
    DeviceNamedFile(const TempDir& dir, const std::string& name)
        : path_(L"\\\\?\\" + fs::path(Backslashed(fs::absolute(fs::path(dir.Path())).string() + "\\" + name)).wstring()) {
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        made_ = WriteFile(file, "port", 4, &written, nullptr) && written == 4;
        CloseHandle(file);
        made_ = made_ && fs::is_regular_file(fs::path(path_));
    }
    ~DeviceNamedFile() { DeleteFileW(path_.c_str()); }
    DeviceNamedFile(const DeviceNamedFile&) = delete;
    DeviceNamedFile& operator=(const DeviceNamedFile&) = delete;
    // False when this system makes no such file.
    bool Made() const { return made_; }

private:
    std::wstring path_;
    bool made_ = false;
};

// The compressor would open the device (on a real port a read can wait for good): the level is
// refused before anything runs, as on Linux.
TEST(LvlMergeNames, ALevelFileWithADeviceNameIsRefusedBeforeAnythingRuns) {
    for (const char* level : {"aux.lev", "COM1.lev", "lpt1.LEV", "nul.lev", "con.lev"}) {
        SCOPED_TRACE(level);
        TempDir dir;
        fs::copy_file(fs::path(SUITE_TEST_DIR) / "fake_apack.exe", dir / "APACK.EXE");
        dir.Write("fake.txt", "copy");
        dir.Write("A.LEV", "a");
        DeviceNamedFile device(dir, level);
        if (!device.Made()) GTEST_SKIP() << "this system makes no file named " << level;
        RunResult run = RunTool("lvlmerge", {"JOINED.BIN"}, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CrLf({"Error: "s + level + " is a device name"}));
        EXPECT_FALSE(dir.Has("calls.txt")) << "the compressor ran";
        EXPECT_FALSE(dir.Has("JOINED.BIN"));
    }
}

// "<dir>\APACK.EXE" of 260 characters or more: the compressor is started by a path the system takes.
TEST(LvlMergeNames, StartsTheCompressorWhereItsFullPathPassesTwoHundredSixtyCharacters) {
    for (std::size_t length : {250u, 254u, 258u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string top = Backslashed(fs::absolute(fs::path(dir.Path())).string());
        ASSERT_LT(top.size() + 40, length);
        const std::string folder = top + "\\" + Backslashed(dir.DeepPath(length - top.size() - 1));
        ASSERT_EQ(folder.size(), length);
        ASSERT_TRUE(fs::create_directory(fs::path(folder)));
        fs::copy_file(fs::path(SUITE_TEST_DIR) / "fake_apack.exe", fs::path(folder) / "APACK.EXE");
        std::ofstream(fs::path(folder) / "fake.txt", std::ios::binary) << "copy";
        std::ofstream(fs::path(folder) / "A.LEV", std::ios::binary) << "level";
        RunResult run = RunTool("lvlmerge", {"JOINED.BIN"}, folder);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, CrLf({"A.LEV A.APK"}));
        EXPECT_EQ(ReadFileBytes(folder + "\\JOINED.BIN"), "TSRL\x06"s + '\0' + "Plevel" + std::string(4, '\0'));
    }
}

// vlxinfo's rule for the joined file names what the joiner joins: hidden and system files, which its
// search leaves out, are no prerequisites.
TEST(LvlMergeNames, TheRuleOfTheJoinedFileListsWhatTheJoinerJoins) {
    TempDir dir;
    fs::create_directory(dir / "levels");
    for (const char* name : {"A.LEV", "HIDDEN.LEV", "SYSTEM.LEV", "OLD.APK", "GONE.APK"}) dir.Write("levels/"s + name, "x");
    for (const char* name : {"HIDDEN.LEV", "GONE.APK"}) {
        ASSERT_TRUE(SetFileAttributesW(fs::path(dir / "levels/"s + name).c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    ASSERT_TRUE(SetFileAttributesW(fs::path(dir / "levels/SYSTEM.LEV").c_str(), FILE_ATTRIBUTE_SYSTEM));
    RunResult deps = RunTool("vlxinfo", {"deps", "--levels", "levels", "levels/LEVELS.TSR"}, dir.Path());
    EXPECT_EQ(deps.status, 0) << deps.output;
    // The directory last: a level file made there later is joined too.
    const std::string names[] = {"levels/APACK.EXE", "levels/A.LEV", "levels/OLD.APK", "levels"};
    std::string rule = "levels/LEVELS.TSR: " + names[0];
    for (std::size_t i = 1; i < std::size(names); ++i) rule += " \\\r\n  " + names[i];
    rule += "\r\n";
    for (const std::string& name : names) rule += "\r\n" + name + ":\r\n";
    EXPECT_EQ(deps.output, rule);
}

}  // namespace
