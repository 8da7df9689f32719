// Ending signals at the edges of a run, placed at system calls by strace's fault injection: while
// the joiner starts or reaps its compressor (when it no longer or not yet lets the signal end it at
// once), and in a tool's last instants, after its last text. Every one of them ends the tool with
// 255, or lets it end with the status it had chosen; none ends it by the signal. At the start, the
// handlers come before anything else the tool does, and a signal it was started ignoring stays
// ignored to its end. And a compressor start that the system refuses for want of memory, placed the
// same way.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

using namespace std::string_literals;

struct NamedSignal {
    int number;
    const char* name;
};
const NamedSignal EndingSignals[] = {{SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

constexpr const char* NoStrace = "strace is not installed or may not trace here: no signal can be placed at a system call";

// The system calls of a run, in order, each with its count among the calls of its name so far.
struct Call {
    std::string name;
    int occurrence;
};
std::vector<Call> CallsOf(const std::string& trace) {
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    std::stringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::size_t open = line.find('(');
        if (line.starts_with("---") || line.starts_with("+++") || open == std::string::npos || open == 0) continue;
        std::string name = line.substr(0, open);
        calls.push_back({name, ++seen[name]});
    }
    return calls;
}

// The run with the when-th of the system calls given what the injection says ("signal=INT",
// "error=ENOMEM").
RunResult RunInjected(const std::string& tool, const std::vector<std::string>& words, const TempDir& dir,
                      const std::string& syscalls, int when, const std::string& injection) {
    std::vector<std::string> all = {"-o", "/dev/null", "-e", "trace=" + syscalls,
                                    "-e", "inject=" + syscalls + ":" + injection + ":when=" + std::to_string(when),
                                    ToolPath(tool)};
    all.insert(all.end(), words.begin(), words.end());
    return RunProgram(Strace(), all, dir.Path());
}

// The system calls of a traced run of the program in dir; the trace is kept apart, so that the
// traced run sees the very directory the others see.
std::vector<Call> TraceOf(const std::string& program, const std::vector<std::string>& words, const TempDir& dir,
                          int status) {
    TempDir trace;
    std::vector<std::string> all = {"-o", trace / "trace.txt", program};
    all.insert(all.end(), words.begin(), words.end());
    EXPECT_EQ(RunProgram(Strace(), all, dir.Path()).status, status);
    return CallsOf(trace.Read("trace.txt"));
}

// The joiner's inputs: two levels and a compressor that puts a "P" before a level's bytes (after
// what it does first).
void JoinInputs(const TempDir& dir, const std::string& first = "") {
    dir.Write("A.LEV", "aaa");
    dir.Write("B.LEV", "bbbb");
    dir.Write("APACK.EXE", "#!/bin/sh\n" + first + "{ printf P; cat \"$1\"; } > \"$2\"\n");
    ASSERT_EQ(chmod((dir / "APACK.EXE").c_str(), 0755), 0);
}
const std::string PhaseOne = CrLf({"A.LEV A.APK", "B.LEV B.APK"});
const std::string Joined = std::string("TSRL") + '\4' + '\0' + "Paaa" + '\5' + '\0' + "Pbbbb" + std::string(4, '\0');
// A run of a tool and what it gives when complete.
struct Case {
    const char* name;
    std::string tool;
    std::vector<std::string> words;
    std::string output;   // the complete run's console text
    std::string written;  // the file it writes ("": none checked)
    std::string bytes;    // and what that holds
};

const std::string FrameProbe = std::string(SUITE_TEST_DIR) + "/frame_probe";
const char* const DosEraTools[] = {"vlxbuild", "vlxpatch", "headcopy", "lvlcarve", "lvlmerge"};

// The calls before the handlers are those of loading the program, which a probe that ends before
// its start makes as well (a signal there ends the process by the signal, as any program's).
TEST(StartSignals, AToolSetsItsHandlersBeforeAnythingElse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime starts before the program with calls of its own, which differ from one "
                    "program to another";
#endif
    if (Strace().empty()) GTEST_SKIP() << NoStrace;
    TempDir dir;
    std::vector<Call> loading = TraceOf(FrameProbe, {"bare"}, dir, 0);
    ASSERT_FALSE(loading.empty());
    ASSERT_EQ(loading.back().name, "exit_group");
    loading.pop_back();
    for (const char* tool : DosEraTools) {
        SCOPED_TRACE(tool);
        std::vector<Call> calls = TraceOf(ToolPath(tool), {}, dir, 1);
        ASSERT_GT(calls.size(), loading.size());
        std::size_t same = 0;
        while (same < loading.size() && calls[same].name == loading[same].name) ++same;
        EXPECT_EQ(same, loading.size()) << "call " << same << " is " << calls[same].name << " where loading makes "
                                        << loading[same].name;
        EXPECT_EQ(calls[loading.size()].name, "rt_sigaction") << "the first call of the tool's own";
    }
}

// Started ignoring SIGINT and SIGQUIT (what a shell without job control gives `tool &`), a tool keeps
// ignoring them to its end, and so does the compressor it starts: with the signal placed at every
// system call of the tool, and raised by the compressor in itself, the run is the complete one.
TEST(StartSignals, AKeyboardSignalIgnoredAtTheStartStaysIgnored) {
    if (Strace().empty()) GTEST_SKIP() << NoStrace;
    const std::string carved = "; First\r\n#####\r\n";
    const Case cases[] = {
        {"a copy", "headcopy", {"SRC", "DST", "10"}, "", "DST", "0123456789"},
        {"a pack carved", "lvlcarve", {"pack.txt"}, "", "00000001.lev", carved},
        {"a build", "vlxbuild", {"list.txt", "out.vlx"},
         CrLf({"VLXBUILD v1.0 by Norvane", "Processing list.txt:", "- Adding SRC to list", "Pre-processing header:",
               "- Offset 00000020h: SRC (16 bytes)", "Sorting files...", "Creating out.vlx...", "Writing raw data: SRC",
               "Done."}),
         "", ""},
        {"a join", "lvlmerge", {"JOINED.BIN"}, PhaseOne, "JOINED.BIN", Joined},
    };
    for (const Case& row : cases) {
        for (const NamedSignal& signal : {EndingSignals[0], EndingSignals[1]}) {
            SCOPED_TRACE(std::string(row.name) + ", " + signal.name);
            TempDir dir;
            dir.Write("SRC", "0123456789abcdef");
            dir.Write("list.txt", "SRC\r\n");
            dir.Write("pack.txt", carved + "\r\n");
            ASSERT_NO_FATAL_FAILURE(JoinInputs(dir, "kill -INT $$; kill -QUIT $$\n"));
            std::vector<std::string> words = {"-o", "/dev/null", "-e", std::string("inject=all:signal=") + signal.name + ":when=1+",
                                              ToolPath(row.tool)};
            words.insert(words.end(), row.words.begin(), row.words.end());
            RunOptions background;
            background.ignoredSignals = {SIGINT, SIGQUIT};
            RunResult run = RunProgram(Strace(), words, dir.Path(), background);
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.output, row.output);
            if (!row.written.empty()) {
                EXPECT_EQ(dir.Read(row.written), row.bytes);
            }
        }
    }
}

TEST(LateSignals, ASignalWhileTheJoinerStartsOrReapsItsCompressorEndsItWith255) {
    if (Strace().empty()) GTEST_SKIP() << NoStrace;
    struct Moment {
        const char* name;
        const char* syscalls;
        int when;
    };
    // posix_spawn starts the child with clone or clone3; the end is awaited with waitid and the child
    // reaped with waitpid, that is wait4.
    const Moment moments[] = {
        {"starting the first compressor", "clone,clone3", 1},
        {"starting the second compressor", "clone,clone3", 2},
        {"the first compressor has ended", "waitid", 1},
        {"the second compressor has ended", "waitid", 2},
        {"the first compressor reaped", "wait4", 1},
        {"the second compressor reaped", "wait4", 2},
    };
    for (const Moment& moment : moments) {
        for (const NamedSignal& signal : EndingSignals) {
            SCOPED_TRACE(std::string(moment.name) + ", " + signal.name);
            TempDir dir;
            ASSERT_NO_FATAL_FAILURE(JoinInputs(dir));
            RunResult run = RunInjected("lvlmerge", {"JOINED.BIN"}, dir, moment.syscalls, moment.when,
                                        "signal="s + signal.name);
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, 255);
            EXPECT_FALSE(run.output.empty());
            EXPECT_TRUE(PhaseOne.starts_with(run.output)) << run.output;
            EXPECT_FALSE(dir.Has("JOINED.BIN")) << "the run went on to phase 2";
            EXPECT_EQ(dir.Read("A.LEV"), "aaa");
            EXPECT_EQ(dir.Read("B.LEV"), "bbbb");
        }
    }
}

// The DOS code of a start without the memory for the program, 8, rather than the code of no row.
TEST(LateSignals, ACompressorStartWithoutMemoryIsDosError8) {
    if (Strace().empty()) GTEST_SKIP() << NoStrace;
    for (const char* error : {"ENOMEM", "EAGAIN"}) {
        SCOPED_TRACE(error);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(JoinInputs(dir));
        RunResult run = RunInjected("lvlmerge", {"JOINED.BIN"}, dir, "clone,clone3", 1, "error="s + error);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CrLf({"A.LEV A.APK", "Dos error #8 while processing A.LEV"}));
        EXPECT_FALSE(dir.Has("JOINED.BIN"));
        EXPECT_FALSE(dir.Has("A.APK"));
    }
}

TEST(LateSignals, ASignalInTheLastInstantsLeavesTheToolItsStatus) {
    if (Strace().empty()) GTEST_SKIP() << NoStrace;
    const Case cases[] = {
        {"a copy that prints nothing", "headcopy", {"SRC", "DST", "10"}, "", "DST", "0123456789"},
        {"a join after its compressors", "lvlmerge", {"JOINED.BIN"}, PhaseOne, "JOINED.BIN", Joined},
    };
    // The calls from the last console text to the end cover the whole end sequence.
    constexpr std::size_t LastCalls = 8;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto makeInputs = [](const TempDir& dir) {
            dir.Write("SRC", "0123456789abcdef");
            JoinInputs(dir);
        };
        TempDir traced;
        ASSERT_NO_FATAL_FAILURE(makeInputs(traced));
        std::vector<Call> calls = TraceOf(ToolPath(row.tool), row.words, traced, 0);
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().name, "exit_group");
        calls.pop_back();
        ASSERT_GE(calls.size(), LastCalls);
        for (std::size_t i = calls.size() - LastCalls; i < calls.size(); ++i) {
            for (const NamedSignal& signal : EndingSignals) {
                SCOPED_TRACE(calls[i].name + " #" + std::to_string(calls[i].occurrence) + ", " + signal.name);
                TempDir dir;
                ASSERT_NO_FATAL_FAILURE(makeInputs(dir));
                RunResult run = RunInjected(row.tool, row.words, dir, calls[i].name, calls[i].occurrence,
                                            "signal="s + signal.name);
                EXPECT_EQ(run.signal, 0) << "the tool ended by the signal";
                EXPECT_TRUE(run.status == 0 || run.status == 255) << run.status;
                // Interrupted or not, the text is the complete run's: nothing was lost, nothing doubled.
                EXPECT_EQ(run.output, row.output);
                if (run.status == 0) {
                    EXPECT_EQ(dir.Read(row.written), row.bytes);
                }
                EXPECT_FALSE(dir.Has("core")) << "a core file was left";
            }
        }
    }
}

}  // namespace
