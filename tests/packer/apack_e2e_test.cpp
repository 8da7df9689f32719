// The apack program run as the joiner runs it: two names in, a complete output or none, one line on
// standard error and a nonzero status for every failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "decoder.h"
#include "packer_test_data.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

struct ApackRun {
    int status;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs apack in `dir` through the shell only to catch its standard error in a file.
ApackRun RunApack(const TempDir& dir, const std::vector<std::string>& words) {
    std::vector<std::string> shellWords = {"-c", "\"$0\" \"$@\" 2>.errors", ToolPath("apack")};
    shellWords.insert(shellWords.end(), words.begin(), words.end());
    RunResult run = RunProgram("/bin/sh", shellWords, dir.Path());
    std::string errors = dir.Read(".errors");
    std::filesystem::remove(dir / ".errors");
    return {run.status, run.output, errors};
}

std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ApackProgram, CompressesAndDecompressesFiles) {
    for (const Bytes& level : {FromText("#####\r\n#@$.#\r\n#####\r\n"), Bytes{}, MixedBytes(70000, 3)}) {
        TempDir dir;
        dir.Write("LEVEL.LEV", AsText(level));
        ApackRun pack = RunApack(dir, {"LEVEL.LEV", "LEVEL.APK"});
        EXPECT_EQ(pack.status, 0);
        EXPECT_EQ(pack.output, "");
        EXPECT_EQ(pack.errors, "");
        std::string stream = dir.Read("LEVEL.APK");
        EXPECT_EQ(stream.empty(), level.empty());
        EXPECT_EQ(apack::Decode(FromText(stream), level.size()).bytes, level);

        ApackRun unpack = RunApack(dir, {"-d", "LEVEL.APK", "BACK.LEV"});
        EXPECT_EQ(unpack.status, 0);
        EXPECT_EQ(unpack.output + unpack.errors, "");
        EXPECT_EQ(dir.Read("BACK.LEV"), AsText(level));
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"BACK.LEV", "LEVEL.APK", "LEVEL.LEV"}));
    }
}

TEST(ApackProgram, ReplacesAnExistingOutputKeepingItsMode) {
    TempDir dir;
    dir.Write("in.lev", "abcabcabc");
    dir.Write("out.apk", std::string(5000, 'o'));
    ASSERT_EQ(chmod((dir / "out.apk").c_str(), 0640), 0);
    ASSERT_EQ(RunApack(dir, {"in.lev", "out.apk"}).status, 0);
    EXPECT_EQ(apack::Decode(FromText(dir.Read("out.apk")), 100).bytes, FromText("abcabcabc"));
    struct stat info;
    ASSERT_EQ(stat((dir / "out.apk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Each failure: its status, one line on standard error naming the file, nothing on standard output, and
// the directory as it was (no output, no temporary file, an existing output untouched).
TEST(ApackProgram, FailsCleanly) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int status;
        const char* named;  // the file the message must name
    } cases[] = {
        {"no arguments", {}, 1, "usage"},
        {"one name", {"in.lev"}, 1, "usage"},
        {"three names", {"in.lev", "a", "b"}, 1, "usage"},
        {"-d with one name", {"-d", "in.apk"}, 1, "usage"},
        {"missing input", {"missing.lev", "out.apk"}, 2, "missing.lev"},
        {"input is a directory", {"sub", "out.apk"}, 2, "sub"},
        {"output in a missing directory", {"in.lev", "nowhere/out.apk"}, 3, "nowhere/out.apk"},
        {"output is a directory", {"in.lev", "sub"}, 3, "sub"},
        {"output device is full", {"in.lev", "/dev/full"}, 3, "/dev/full"},
        {"truncated stream", {"-d", "cut.apk", "out.lev"}, 4, "cut.apk"},
        {"stream with a bad offset", {"-d", "bad.apk", "out.lev"}, 4, "bad.apk"},
        {"stream with trailing bytes", {"-d", "long.apk", "keep.lev"}, 4, "long.apk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("in.lev", "#####\r\n#@$.#\r\n#####\r\n");
        dir.Write("cut.apk", AsText(FromHex("23 A0 01 0D 0A E6 40 34 24 2E 0F 36 0E")));
        dir.Write("bad.apk", AsText(FromHex("41 A6 02 C0 00")));
        dir.Write("long.apk", AsText(FromHex("41 C0 00 00")));
        dir.Write("keep.lev", "old contents");
        std::filesystem::create_directory(dir / "sub");
        std::vector<std::string> before = Entries(dir);

        ApackRun run = RunApack(dir, c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_TRUE(!run.errors.empty() && run.errors.back() == '\n');
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
        EXPECT_EQ(Entries(dir), before);
        EXPECT_EQ(dir.Read("keep.lev"), "old contents");
    }
    struct stat info;
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(ApackProgram, AnswersHelpAndVersionAlone) {
    TempDir dir;
    for (const char* word : {"--help", "--version"}) {
        SCOPED_TRACE(word);
        ApackRun run = RunApack(dir, {word});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("apack"), std::string::npos);
        EXPECT_EQ(run.errors, "");
    }
}

}  // namespace
