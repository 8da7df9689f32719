// The .exe programs' standard streams and names under wine: every byte passes through standard input
// and output as it is (no text mode), the text of the tools of our own still ends its lines with
// CR LF, and vlxinfo takes UTF-8 names from its command line and from build lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

std::string SourceFile(const std::string& relative) { return ReadFileBytes(std::string(SUITE_SOURCE_DIR) + "/" + relative); }

std::string EveryByteValue() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    }
    return bytes;
}

RunOptions FedFrom(const std::string& path) {
    RunOptions options;
    options.stdinPath = path;
    options.stdinPipe = true;
    return options;
}

// Through pipes in either place and either direction, apack gives the bytes of its file-to-file run.
TEST(WindowsStreams, ApackThroughPipesEqualsTheFileToFileRun) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"LF, CR LF and a lone CR", "one\ntwo\r\nthree\rfour\n\n\r\r\n"},
        {"Ctrl-Z first, inside and last", "\x1A" "before\x1A" "after\r\n\x1A\x1A\n\x1A"},
        {"every byte value", EveryByteValue()},
        {"the example level pack", SourceFile("examples/levels.txt")},
        {"the example binary", SourceFile("examples/GAME.BIN")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write("in.lev", row.bytes);
        RunResult files = RunTool("apack", {"in.lev", "ref.apk"}, dir.Path());
        ASSERT_EQ(files.status, 0) << files.output;
        const std::string stream = dir.Read("ref.apk");

        RunResult piped = RunTool("apack", {"-", "-"}, dir.Path(), FedFrom(dir / "in.lev"));
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.output, stream);
        RunResult toFile = RunTool("apack", {"-", "out.apk"}, dir.Path(), FedFrom(dir / "in.lev"));
        EXPECT_EQ(toFile.status, 0) << toFile.output;
        EXPECT_EQ(dir.Read("out.apk"), stream);

        RunResult unpacked = RunTool("apack", {"-d", "ref.apk", "-"}, dir.Path());
        EXPECT_EQ(unpacked.status, 0);
        EXPECT_EQ(unpacked.output, row.bytes);
        RunResult bothPiped = RunTool("apack", {"-d", "-", "-"}, dir.Path(), FedFrom(dir / "ref.apk"));
        EXPECT_EQ(bothPiped.status, 0);
        EXPECT_EQ(bothPiped.output, row.bytes);
        EXPECT_EQ(dir.Read("in.lev"), row.bytes);
        EXPECT_EQ(dir.Read("ref.apk"), stream);
    }
}

// True when every line of the text ends with CR LF, the last one included.
bool EveryLineEndsWithCrLf(const std::string& text) {
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') return false;
    }
    return true;
}

// The streams are binary, and the tools of our own write the system's line end themselves.
TEST(WindowsStreams, TheTextOfTheToolsOfOurOwnEndsItsLinesWithCrLf) {
    struct Case {
        const char* tool;
        std::vector<std::string> words;
        int status;
        std::string start;
    };
    const Case cases[] = {
        {"apack", {"--help"}, 0, "usage: apack [options] <input> <output>   compress a level file\r\n"},
        {"apack", {"--version"}, 0, "apack "},
        {"apack", {"-x", "a", "b"}, 1, "apack: unknown option '-x'; usage: "},
        {"apack", {"missing.lev", "out.apk"}, 2, "apack: cannot read 'missing.lev': "},
        {"vlxinfo", {"--help"}, 0, "usage: vlxinfo list IMAGE [--offset N] [--json]\r\n"},
        {"vlxinfo", {"--version"}, 0, "vlxinfo "},
        {"vlxinfo", {"list"}, 2, "vlxinfo: missing operand for list\r\nusage: "},
        {"vlxinfo", {"list", "missing.vlx"}, 2, "vlxinfo: missing.vlx: "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.tool) + " " + row.words[0]);
        TempDir dir;
        RunResult run = RunTool(row.tool, row.words, dir.Path());
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output.substr(0, row.start.size()), row.start);
        EXPECT_TRUE(EveryLineEndsWithCrLf(run.output)) << run.output;
    }
}

// A level pack on standard output is the pack's bytes, CR LF as in the file, not a text whose line
// ends the system's are put in again.
TEST(WindowsStreams, VlxinfoWritesALevelPackToStandardOutputAsItsBytes) {
    TempDir dir;
    const std::string level = "; Title\r\n#@$.#\r\n";
    dir.Write("00000001.lev", level);
    ASSERT_EQ(RunTool("apack", {"00000001.lev", "00000001.apk"}, dir.Path()).status, 0);
    std::string packed = dir.Read("00000001.apk");
    std::string size = {static_cast<char>(packed.size() & 0xFF), static_cast<char>(packed.size() >> 8)};
    dir.Write("J.TSR", "TSRL" + size + packed + std::string(4, '\0'));
    RunResult toFile = RunTool("vlxinfo", {"levels", "J.TSR", "--pack", "pack.txt"}, dir.Path());
    EXPECT_EQ(toFile.status, 0) << toFile.output;
    EXPECT_EQ(dir.Read("pack.txt"), level);
    RunResult toOutput = RunTool("vlxinfo", {"levels", "J.TSR", "--pack", "-"}, dir.Path());
    EXPECT_EQ(toOutput.status, 0);
    EXPECT_EQ(toOutput.output, level);
}

// Writes a file under a UTF-8 name (the test's own narrow names are in the ANSI code page).
void WriteWide(const TempDir& dir, const std::u8string& name, const std::string& bytes) {
    std::ofstream(fs::path(dir.Path()) / fs::path(name), std::ios::binary) << bytes;
}

// Names that vlxbuild.exe reads as UTF-8, in a build list and as argument words, are the same files
// for vlxinfo.exe: deps names them all and check finds the image rebuilt from the list.
TEST(WindowsStreams, VlxinfoFindsUtf8NamesOfBuildListsAndArgumentWords) {
    TempDir dir;
    fs::create_directory(fs::path(dir.Path()) / fs::path(u8"donn\u00E9es"));
    WriteWide(dir, u8"donn\u00E9es/\u00E9t\u00E9.txt", "summer");
    WriteWide(dir, u8"\u65E5\u672C.bin", "japan");
    const std::string summer = "donn\xC3\xA9" "es\\\xC3\xA9t\xC3\xA9.txt";
    const std::string japan = "\xE6\x97\xA5\xE6\x9C\xAC.bin";
    WriteWide(dir, u8"\u65E5\u672C.lst", summer + "\r\n" + japan + "\r\n");
    const std::string list = "\xE6\x97\xA5\xE6\x9C\xAC.lst";
    const std::string image = "donn\xC3\xA9" "es.vlx";

    RunResult built = RunTool("vlxbuild", {list, image}, dir.Path());
    ASSERT_EQ(built.status, 0) << built.output;
    ASSERT_EQ(built.output.find("Error"), std::string::npos) << built.output;

    RunResult deps = RunTool("vlxinfo", {"deps", list, image}, dir.Path());
    EXPECT_EQ(deps.status, 0) << deps.output;
    EXPECT_EQ(deps.output.substr(0, image.size() + list.size() + 2), image + ": " + list) << deps.output;
    EXPECT_NE(deps.output.find("\xC3\xA9t\xC3\xA9.txt"), std::string::npos) << deps.output;
    EXPECT_NE(deps.output.find(japan), std::string::npos) << deps.output;

    RunResult check = RunTool("vlxinfo", {"check", image, list}, dir.Path());
    EXPECT_EQ(check.status, 0) << check.output;
    RunResult listed = RunTool("vlxinfo", {"list", image}, dir.Path());
    EXPECT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("2 entries"), std::string::npos) << listed.output;
}

}  // namespace
