// The application manifest of every .exe program (long paths, UTF-8 as the ANSI code page), and what
// it gives under wine: the tools work in a directory whose path is longer than 260 characters, and a
// C runtime call that still takes a narrow name takes UTF-8.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"
#include "tool_runner.h"
#include "windows_paths.h"

namespace {

namespace fs = std::filesystem;

const char* const Programs[] = {"vlxbuild", "vlxpatch", "headcopy", "lvlcarve", "lvlmerge", "apack", "vlxinfo"};

// The manifest the loader reads: resource 1 of type RT_MANIFEST.
std::string ManifestOf(const std::string& program) {
    HMODULE module = LoadLibraryExW(fs::path(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return "(cannot be loaded)";
    std::string text;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (HGLOBAL loaded = LoadResource(module, found)) {
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
        }
    }
    FreeLibrary(module);
    return text;
}

TEST(WindowsManifest, EveryProgramAsksForLongPathsAndUtf8) {
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        std::string manifest = ManifestOf(ToolPath(program));
        EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
        EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << manifest;
    }
}

// Created, read and worked on by the tools through paths of more than 260 characters: the compressor
// and vlxinfo with whole paths, the DOS-era tools with relative paths of up to 255 characters (their
// longest) from a directory that makes them longer. (A current directory itself cannot be that long.)
TEST(WindowsManifest, TheToolsWorkThroughPathsOverTwoHundredSixtyCharacters) {
    TempDir dir;
    std::string deepFile = dir.DeepPath(240);
    std::string folder = Backslashed(deepFile.substr(0, deepFile.rfind('/') + 1));
    std::string where = Backslashed(fs::absolute(fs::path(dir.Path())).string() + "\\" + folder);
    ASSERT_GT(where.size() + std::string("in.lev").size(), 260u);
    const std::string level = "level one level one level one\r\n";
    std::ofstream(fs::path(where + "in.lev"), std::ios::binary) << level;
    ASSERT_EQ(ReadFileBytes(where + "in.lev"), level);

    RunResult packed = RunTool("apack", {where + "in.lev", where + "in.apk"}, dir.Path());
    EXPECT_EQ(packed.status, 0) << packed.output;
    RunResult unpacked = RunTool("apack", {"-d", where + "in.apk", "-"}, dir.Path());
    EXPECT_EQ(unpacked.status, 0);
    EXPECT_EQ(unpacked.output, level);

    dir.Write("list.lst", folder + "in.lev\r\n" + folder + "in.apk\r\n");
    RunResult built = RunTool("vlxbuild", {"list.lst", folder + "data.vlx"}, dir.Path());
    EXPECT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(built.output.find("Error"), std::string::npos) << built.output;
    RunResult head = RunTool("headcopy", {folder + "data.vlx", folder + "head.bin", "4"}, dir.Path());
    EXPECT_EQ(head.status, 0) << head.output;
    EXPECT_EQ(ReadFileBytes(where + "head.bin"), std::string("MFS\0", 4));
    RunResult checked = RunTool("vlxinfo", {"check", where + "data.vlx", "list.lst"}, dir.Path());
    EXPECT_EQ(checked.status, 0) << checked.output;
}

// vlxinfo's extraction still creates its files through the C runtime's narrow names: with UTF-8 as
// the ANSI code page they reach the directory of a UTF-8 argument word.
TEST(WindowsManifest, NarrowNamesOfTheCRuntimeAreUtf8) {
    TempDir dir;
    std::ofstream(fs::path(dir.Path()) / "a.txt", std::ios::binary) << "alpha";
    std::ofstream(fs::path(dir.Path()) / "list.lst", std::ios::binary) << "a.txt\r\n";
    ASSERT_EQ(RunTool("vlxbuild", {"list.lst", "data.vlx"}, dir.Path()).status, 0);
    const std::string summer = "\xC3\xA9t\xC3\xA9";
    RunResult run = RunTool("vlxinfo", {"extract", "data.vlx", summer}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream extracted(fs::path(dir.Path()) / fs::path(u8"\u00E9t\u00E9") / "A.TXT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(extracted)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "alpha");
}

}  // namespace
