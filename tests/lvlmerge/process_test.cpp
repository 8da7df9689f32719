// The program start: found case-blind in the current directory only, two whole arguments, no shell,
// the start status codes, and the child's signal handling.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "current_dir.h"
#include "platform/process.h"
#include "temp_dir.h"

namespace {

using platform::ProgramEnd;
using platform::RunAndWait;

// Gives false when the mode cannot be set: the caller asserts it, so a test stops there.
[[nodiscard]] bool WriteProgram(const TempDir& dir, const std::string& name, const std::string& body,
                                mode_t mode = 0755) {
    dir.Write(name, body);
    return chmod((dir / name).c_str(), mode) == 0;
}

// Status 2 means that the current directory has no such name, and 5 that the name is there but
// cannot be executed.
TEST(RunAndWait, GivesTheStartStatusOfAProgramThatCannotRun) {
    enum class Kind { Nothing, OnSearchPath, File, Directory };
    struct Case {
        const char* name;
        Kind kind;
        const char* body;
        mode_t mode;
        int startStatus;
    };
    const Case cases[] = {
        {"no such file", Kind::Nothing, "", 0, 2},
        {"only in a directory of the search path", Kind::OnSearchPath, "#!/bin/sh\nexit 0\n", 0755, 2},
        {"no permission to execute", Kind::File, "#!/bin/sh\nexit 0\n", 0644, 5},
        {"not a program", Kind::File, "\x01\x02 not a program\n", 0755, 5},
        {"a directory", Kind::Directory, "", 0, 5},
    };
    const char* searchPath = getenv("PATH");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // gave.
    const std::string savedPath = searchPath != nullptr ? searchPath : "";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        if (row.kind == Kind::Directory) {
            ASSERT_EQ(mkdir((dir / "APACK.EXE").c_str(), 0755), 0);
        } else if (row.kind == Kind::File) {
            ASSERT_TRUE(WriteProgram(dir, "APACK.EXE", row.body, row.mode));
        } else if (row.kind == Kind::OnSearchPath) {
            ASSERT_EQ(mkdir((dir / "bin").c_str(), 0755), 0);
            ASSERT_TRUE(WriteProgram(dir, "bin/APACK.EXE", row.body, row.mode));
            // The extra directory goes in front, giving "<dir>/bin:<old path>". A start that used
            // the search path would find the program there and report 0 instead of 2.
            setenv("PATH", (dir / "bin:" + savedPath).c_str(), 1);
        }
        InDirectory inside(dir.Path());
        ProgramEnd end = RunAndWait("APACK.EXE", "a.lev", "a.APK");
        // Restored right after the run, so the next rows and tests do not see the changed path.
        setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(end.startStatus, row.startStatus);
    }
}

// The script notes its argument count, its own name and both arguments. "./apack.exe" shows that
// the spelling on disk was used, tied to the current directory, and the count of 2 that the spaces
// split nothing. The script's exit 3 must arrive as the exit status and leave the start status at
// 0.
TEST(RunAndWait, StartsTheCaseBlindMatchWithTwoWholeArguments) {
    TempDir dir;
    ASSERT_TRUE(WriteProgram(dir, "apack.exe",
                             "#!/bin/sh\nprintf '%s|%s|%s|%s' \"$#\" \"$0\" \"$1\" \"$2\" > args.txt\nexit 3\n"));
    InDirectory inside(dir.Path());
    ProgramEnd end = RunAndWait("APACK.EXE", "my level.lev", "my level.APK");
    EXPECT_EQ(end.startStatus, 0);
    EXPECT_EQ(end.exitStatus, 3);
    EXPECT_EQ(end.signal, 0);
    EXPECT_FALSE(end.interrupted);
    EXPECT_EQ(ReadFileBytes("args.txt"), "2|./apack.exe|my level.lev|my level.APK");
}

// An exit and a signal are kept apart: exit 200 is an ordinary status although it is above 127,
// and a program ended by a signal has exit status 0. Only INT and QUIT count as an interruption;
// TERM does not.
TEST(RunAndWait, TellsHowTheProgramEnded) {
    struct Case {
        const char* body;
        int exitStatus;
        int signal;
        bool interrupted;
    };
    const Case cases[] = {
        {"exit 0", 0, 0, false},
        {"exit 200", 200, 0, false},
        {"kill -INT $$", 0, SIGINT, true},
        {"kill -QUIT $$", 0, SIGQUIT, true},
        {"kill -TERM $$", 0, SIGTERM, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.body);
        TempDir dir;
        ASSERT_TRUE(WriteProgram(dir, "APACK.EXE", std::string("#!/bin/sh\n") + row.body + "\n"));
        InDirectory inside(dir.Path());
        ProgramEnd end = RunAndWait("APACK.EXE", "a", "b");
        EXPECT_EQ(end.startStatus, 0);
        EXPECT_EQ(end.exitStatus, row.exitStatus);
        EXPECT_EQ(end.signal, row.signal);
        EXPECT_EQ(end.interrupted, row.interrupted);
    }
}

// An ignored signal stays ignored across exec, so the child would inherit what is set here unless
// RunAndWait puts the default handling back before starting the program.
TEST(RunAndWait, TheChildRunsUnderTheDefaultSignalHandling) {
    TempDir dir;
    ASSERT_TRUE(WriteProgram(dir, "APACK.EXE", "#!/bin/sh\ngrep '^SigIgn:' /proc/$$/status > ignored.txt\n"));
    InDirectory inside(dir.Path());
    const int signals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
    struct sigaction ignore {}, saved[4];
    ignore.sa_handler = SIG_IGN;
    for (int i = 0; i < 4; ++i) sigaction(signals[i], &ignore, &saved[i]);
    ProgramEnd end = RunAndWait("APACK.EXE", "a", "b");
    // Put back before the first ASSERT, which would leave the function and keep these signals
    // ignored for the tests that follow.
    for (int i = 0; i < 4; ++i) sigaction(signals[i], &saved[i], nullptr);
    ASSERT_EQ(end.startStatus, 0);
    std::istringstream line(ReadFileBytes("ignored.txt"));
    std::string label;
    unsigned long long mask = 0;
    // The line is a label followed by a hexadecimal mask.
    line >> label >> std::hex >> mask;
    ASSERT_EQ(label, "SigIgn:");
    for (int signal : signals) {
        SCOPED_TRACE(signal);
        // Bit n - 1 stands for signal n: SIGINT is 2 and has bit 1, SIGPIPE is 13 and has bit 12.
        // A zero bit means the signal is not ignored.
        EXPECT_EQ((mask >> (signal - 1)) & 1, 0u);
    }
}

}  // namespace
