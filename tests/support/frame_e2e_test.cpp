// The start and end sequence seen from outside: the fatal report, the console on failing outputs,
// the keyboard interrupt and exhausted memory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include "fatal_report.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

const std::string Probe = std::string(SUITE_TEST_DIR) + "/frame_probe";

TEST(FatalStop, ReportsAfterTheConsoleLinesWrittenBefore) {
    TempDir dir;
    ExpectFatalStop(RunProgram(Probe, {"open", "missing.bin"}, dir.Path()), {"opening missing.bin"}, 2);
    ExpectFatalStop(RunProgram(Probe, {"open", "no/where.bin"}, dir.Path()), {"opening no/where.bin"}, 3);
}

// While the probe waits to open a file after 20 lines (171 bytes), a terminal already shows every
// line, a file only the first 128-byte block; the interrupt then writes out the rest.
TEST(Console, WritesThroughToATerminalAndInBlocksToAFile) {
    std::string lines;
    for (int i = 1; i <= 20; ++i) lines += "line " + std::to_string(i) + "\r\n";
    ASSERT_EQ(lines.size(), 171u);
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "file");
        TempDir dir;
        dir.Write("held.txt", "");
        RunOptions options;
        options.stdoutTerminal = terminal;
        if (!terminal) options.stdoutPath = dir / "log.txt";
        options.leasedFile = "held.txt";
        options.signalWhenBlocked = SIGINT;
        options.captureWhenBlocked = true;
        RunResult run = RunProgram(Probe, {"lines", "20", "held.txt"}, dir.Path(), options);
        if (!run.leaseRefused.empty()) GTEST_SKIP() << run.leaseRefused;
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.outputWhenBlocked, terminal ? lines : lines.substr(0, 128));
        EXPECT_EQ(terminal ? run.output : dir.Read("log.txt"), lines);
    }
}

TEST(Console, AFailingStandardOutputEndsTheTool) {
    TempDir dir;
    RunOptions full;
    full.stdoutPath = "/dev/full";
    EXPECT_EQ(RunProgram(Probe, {"lines", "3"}, dir.Path(), full).status, 101);
    RunOptions closed;
    closed.stdoutClosedPipe = true;
    RunResult run = RunProgram(Probe, {"lines", "3"}, dir.Path(), closed);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, EPIPE);
}

// A file must never take the number of a standard handle the tool was started without: text meant for
// the console would land in it.
TEST(StandardHandles, AToolStartedWithoutThemOpensNoFileInTheirPlace) {
    TempDir dir;
    RunOptions options;
    options.closedHandles = {0, 2};
    RunResult run = RunProgram(Probe, {"handle", "made.bin"}, dir.Path(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read("made.bin"), "3");
    // Without standard output, the first console line fails the run: the text cannot be shown.
    options.closedHandles = {1};
    run = RunProgram(Probe, {"lines", "1"}, dir.Path(), options);
    EXPECT_EQ(run.status, 9);
}

// SIGTERM and SIGHUP (a cancelled job, a closed terminal) end a tool as the keyboard interrupt does.
// The tool waits to open a file that another process holds a write lease on.
TEST(Interrupt, EndsAToolBlockedInAnOpenWith255AndNoReport) {
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        dir.Write("held.txt", "a line\r\n");
        RunOptions options;
        options.leasedFile = "held.txt";
        options.signalWhenBlocked = signal;
        RunResult run = RunProgram(Probe, {"read", "held.txt"}, dir.Path(), options);
        if (!run.leaseRefused.empty()) GTEST_SKIP() << run.leaseRefused;
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 255);
        // The line buffered before the interrupt is written out; nothing follows it.
        EXPECT_EQ(run.output, "reading\r\n");
    }
}

// A tool started under nohup keeps ignoring the hangup, one started in the background by a shell
// without job control the keyboard's signals (and only what it was started ignoring). The probe
// prints SIGINT, SIGQUIT, SIGTERM and SIGHUP in this order.
TEST(Interrupt, ASignalIgnoredAtTheStartStaysIgnored) {
    struct Case {
        std::vector<int> ignored;
        std::vector<std::string> handling;
    };
    const Case cases[] = {
        {{}, {"caught", "caught", "caught", "caught"}},
        {{SIGHUP}, {"caught", "caught", "caught", "ignored"}},
        {{SIGINT, SIGQUIT}, {"ignored", "ignored", "caught", "caught"}},
        {{SIGQUIT, SIGTERM}, {"caught", "ignored", "ignored", "caught"}},
    };
    for (const Case& row : cases) {
        TempDir dir;
        RunOptions options;
        options.ignoredSignals = row.ignored;
        EXPECT_EQ(RunProgram(Probe, {"handlers"}, dir.Path(), options).output, CrLf(row.handling));
    }
}

// One request far too big, and many small ones until the address space is used up: both end with 203,
// never with a crash, since the report needs no memory.
TEST(Memory, ExhaustedMemoryEndsTheToolWith203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator reports exhausted memory itself";
#else
    TempDir dir;
    ExpectFatalStop(RunProgram(Probe, {"memory", "46"}, dir.Path()), {"asking"}, 203);
    RunOptions limited;
    limited.addressSpaceLimit = 64L << 20;
    for (std::string size : {"16", "100"}) {
        SCOPED_TRACE(size);
        RunResult run = RunProgram(Probe, {"blocks", size}, dir.Path(), limited);
        EXPECT_EQ(run.signal, 0);
        ExpectFatalStop(run, {"asking"}, 203);
    }
#endif
}

}  // namespace
