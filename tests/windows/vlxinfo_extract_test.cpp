// vlxinfo.exe writing files under Windows' own name rules: stored names that Windows folds into one
// file, takes for a device or refuses each become a regular file of their own, a short name takes no
// extracted file, and a map goes into a device in place. Images are built by vlxbuild.exe from plain
// names, which are then replaced in the directory by the hostile ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/c_streams.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

// The 12 stored bytes of a base name and an extension (with its dot, or empty).
std::string Packed(std::string base, std::string extension = "") {
    base.resize(8, ' ');
    extension.resize(4, ' ');
    return base + extension;
}

// Why the test must not run: a COM or LPT name of the wine prefix that does not lead to /dev/null,
// or no wine at all (a real port is never written to).
std::string PortsAreNotNull() {
    for (const char* kind : {"COM", "LPT"}) {
        for (int number = 1; number <= 9; ++number) {
            std::wstring port = std::wstring(kind, kind + 3) + static_cast<wchar_t>(L'0' + number);
            wchar_t target[64] = {};
            DWORD size = sizeof target;
            LSTATUS read = RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Wine\\Ports", port.c_str(), RRF_RT_REG_SZ, nullptr,
                                        target, &size);
            if (read != ERROR_SUCCESS || std::wstring(target) != L"/dev/null") {
                return "the system's " + std::string(kind) + std::to_string(number) +
                       " is not set to /dev/null (wine's Ports setting): no test may write where a device name leads";
            }
        }
    }
    return {};
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An image of files F01.BIN, F02.BIN, ... built by vlxbuild.exe, whose stored names are then replaced
// by the given ones (the directory is in name order, so entry i is the i-th file).
std::string HostileImage(const TempDir& dir, const std::vector<std::string>& packedNames, std::vector<std::string>& contents) {
    fs::create_directory(dir / "src");
    std::string list;
    for (std::size_t i = 0; i < packedNames.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02zu.BIN", i + 1);
        contents.push_back(std::string(10 + i, static_cast<char>('a' + i)));
        dir.Write(std::string("src/") + name, contents.back());
        list += std::string("src\\") + name + "\r\n";
    }
    dir.Write("src.lst", list);
    RunResult built = RunTool("vlxbuild", {"src.lst", "IMAGE.VLX"}, dir.Path());
    EXPECT_EQ(built.status, 0) << built.output;
    std::string image = dir.Read("IMAGE.VLX");
    for (std::size_t i = 0; i < packedNames.size(); ++i) image.replace(8 + 18 * i, 12, packedNames[i]);
    dir.Write("IMAGE.VLX", image);
    return image;
}

TEST(WindowsVlxInfo, AnExclusiveStreamTakesNoNameTheSystemReachesAnotherWay) {
    TempDir dir;
    dir.Write("A", "kept");
    std::FILE* made = std::fopen((dir / "level-number-one.APK").c_str(), "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    wchar_t shortName[MAX_PATH] = {};
    GetShortPathNameW((fs::path(dir.Path()) / "level-number-one.APK").c_str(), shortName, MAX_PATH);
    std::string alias = fs::path(shortName).filename().string();
    // A trailing dot or space, letter case, a short name, and device names in any directory.
    std::vector<std::string> taken = {"A.", "A ", "a", "NUL", "nul.txt", "Aux.bin"};
    if (alias != "level-number-one.APK") taken.push_back(alias);
    for (const std::string& name : taken) {
        SCOPED_TRACE(name);
        errno = 0;
        std::FILE* file = platform::OpenStream(fs::path(dir.Path()) / name, "wbx");
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(errno, EEXIST);
        if (file != nullptr) std::fclose(file);
    }
    EXPECT_EQ(dir.Read("A"), "kept");
    std::FILE* file = platform::OpenStream(fs::path(dir.Path()) / "B", "wbx");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("new\n", file), 0);
    std::fclose(file);
    EXPECT_EQ(dir.Read("B"), "new\n");  // binary: no CR added

    EXPECT_EQ(platform::KindOf(fs::path(dir.Path()) / "A"), platform::PathKind::File);
    EXPECT_EQ(platform::KindOf(dir.Path()), platform::PathKind::Directory);
    EXPECT_EQ(platform::KindOf(fs::path(dir.Path()) / "missing"), platform::PathKind::Missing);
    EXPECT_EQ(platform::KindOf(fs::path(dir.Path()) / "NUL"), platform::PathKind::Stream);
    EXPECT_EQ(platform::KindOf("nul.svg"), platform::PathKind::Stream);
}

TEST(WindowsVlxInfo, EveryStoredNameBecomesARegularFileOfItsOwn) {
    if (std::string reason = PortsAreNotNull(); !reason.empty()) GTEST_SKIP() << reason;
    struct Row {
        std::string packed;
        std::string written;
    };
    const std::vector<Row> rows = {
        {Packed("A"), "A"},
        {Packed("A", "."), "A_"},  // Windows opens "A." as "A"
        {Packed("NUL"), "NUL_"},
        {Packed("AUX"), "AUX_"},
        {Packed("COM1"), "COM1_"},
        {Packed("NUL", ".TXT"), "NUL_.TXT"},
        {Packed("PRN"), "PRN_"},
        {Packed("LPT1"), "LPT1_"},
        {Packed("CON"), "CON_"},
        {Packed("A\"B"), "A_B"},
        {Packed("A*B"), "A_B~2"},
        {Packed("A<B"), "A_B~3"},
        {Packed("A>B"), "A_B~4"},
        {Packed("A?B"), "A_B~5"},
        {Packed("A|B"), "A_B~6"},
        // TILE~4I4.CHR is wine's short name of TILES.CHR~2: written first, it keeps its own file.
        {Packed("TILES", ".CHR"), "TILES.CHR"},
        {Packed("TILES", ".CHR"), "TILES.CHR~2"},
        {Packed("TILE~4I4", ".CHR"), "TILE~4I4.CHR"},
    };
    TempDir dir;
    std::vector<std::string> packed;
    for (const Row& row : rows) packed.push_back(row.packed);
    std::vector<std::string> contents;
    std::string image = HostileImage(dir, packed, contents);

    RunResult run = RunTool("vlxinfo", {"extract", "IMAGE.VLX", "out"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> expected = {"BUILD.LST"};
    std::string list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].written);
        char index[8];
        std::snprintf(index, sizeof index, "%5zu", i + 1);
        std::string line = std::string(index) + "  " + rows[i].written + std::string(15 - rows[i].written.size(), ' ') +
                           std::string(10 - std::to_string(contents[i].size()).size(), ' ') +
                           std::to_string(contents[i].size()) + " bytes\r\n";
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        DWORD attributes = GetFileAttributesW((fs::path(dir.Path()) / "out" / rows[i].written).c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(fs::is_regular_file(fs::path(dir.Path()) / "out" / rows[i].written));
        EXPECT_EQ(dir.Read("out/" + rows[i].written), contents[i]);
        expected.push_back(rows[i].written);
        list += rows[i].written + "\n";
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir / "out"), expected);
    EXPECT_EQ(dir.Read("out/BUILD.LST"), list);
    EXPECT_NE(run.output.find("not rebuilt as stored: its name NUL.TXT is written as NUL_.TXT\r\n"), std::string::npos);
    EXPECT_TRUE(run.output.ends_with("18 files and BUILD.LST written to out; a rebuild differs from the image: "
                                     "15 entries not as stored\r\n"))
        << run.output;
    EXPECT_EQ(dir.Read("IMAGE.VLX"), image);
}

TEST(WindowsVlxInfo, AMapGoesIntoADeviceInPlaceAndReplacesAFileWhole) {
    TempDir dir;
    std::vector<std::string> contents;
    std::string image = HostileImage(dir, {Packed("A", ".BIN")}, contents);
    for (const char* device : {"NUL", "nul.svg"}) {
        SCOPED_TRACE(device);
        RunResult run = RunTool("vlxinfo", {"map", "IMAGE.VLX", "--svg", device}, dir.Path());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"IMAGE.VLX", "src", "src.lst"}));
    }
    dir.Write("map.svg", "old");
    RunResult run = RunTool("vlxinfo", {"map", "IMAGE.VLX", "--svg", "map.svg"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.Read("map.svg").substr(0, 5), "<svg ");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"IMAGE.VLX", "map.svg", "src", "src.lst"}));
    EXPECT_EQ(dir.Read("IMAGE.VLX"), image);
}

}  // namespace
