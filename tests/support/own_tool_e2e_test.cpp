// The start that apack and vlxinfo share, seen from outside: a closed pipe is a failed write the tool
// reports (never an end by SIGPIPE), and a closed standard handle is filled before any file is opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// A small image of three files and its build list, made by vlxbuild.
void WriteImage(const TempDir& dir) {
    dir.Write("a.txt", "alpha");
    dir.Write("b.txt", std::string(3000, 'b'));
    dir.Write("c.txt", "gamma\r\n");
    dir.Write("list.lst", "a.txt\r\nb.txt\r\nc.txt\r\n");
    ASSERT_EQ(RunTool("vlxbuild", {"list.lst", "data.vlx"}, dir.Path()).status, 0);
}

TEST(OwnToolStart, AClosedPipeIsAFailedWriteThatTheToolReports) {
    struct Case {
        const char* tool;
        std::vector<std::string> words;
        int status;
    };
    const Case cases[] = {
        {"apack", {"--version"}, 3},
        {"apack", {"a.txt", "-"}, 3},
        {"vlxinfo", {"--version"}, 2},
        {"vlxinfo", {"list", "data.vlx"}, 2},
        {"vlxinfo", {"deps", "list.lst", "data.vlx"}, 2},
    };
    TempDir dir;
    WriteImage(dir);
    RunOptions closed;
    closed.stdoutClosedPipe = true;
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.tool) + " " + row.words[0]);
        RunResult run = RunTool(row.tool, row.words, dir.Path(), closed);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, row.status);
    }
}

// Extracting with standard input and output closed: no extracted file takes their place (each holds
// exactly its bytes), and the summary meant for the closed output fails the run.
TEST(OwnToolStart, ClosedStandardHandlesAreFilledBeforeAnyFileIsOpened) {
    TempDir dir;
    WriteImage(dir);
    RunOptions options;
    options.closedHandles = {0, 1};
    RunResult run = RunTool("vlxinfo", {"extract", "data.vlx", "out"}, dir.Path(), options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(dir.Read("out/A.TXT"), "alpha");
    EXPECT_EQ(dir.Read("out/B.TXT"), std::string(3000, 'b'));
    EXPECT_EQ(dir.Read("out/C.TXT"), "gamma\r\n");
    // Without any standard handle too; a run that prints nothing loses nothing and ends 0.
    options.closedHandles = {0, 1, 2};
    EXPECT_EQ(RunTool("vlxinfo", {"extract", "data.vlx", "out", "--force"}, dir.Path(), options).status, 2);
    EXPECT_EQ(dir.Read("out/A.TXT"), "alpha");
    EXPECT_EQ(RunTool("apack", {"a.txt", "a.apk"}, dir.Path(), options).status, 0);
    EXPECT_EQ(RunTool("apack", {"-d", "a.apk", "-"}, dir.Path()).output, "alpha");
}

}  // namespace
