// Runs a built tool in a directory and collects its status, standard output and signal. POSIX runs
// it with fork and exec (tool_runner.cpp), Windows with CreateProcessW (win32/tool_runner.cpp), which
// takes the standard streams' options only.
#pragma once

#include <string>
#include <vector>

struct RunOptions {
    std::string stdoutPath;       // standard output to this file (e.g. /dev/full) instead of captured
    bool stdoutClosedPipe = false; // standard output is a pipe whose reading end is already closed
    std::string stdinPath;        // standard input from this file (default /dev/null)
    bool stdinPipe = false;       // standard input is a pipe that the runner fills with stdinPath's bytes
    long openFilesLimit = -1;     // RLIMIT_NOFILE (the soft limit) for the child
    long fileSizeLimit = -1;      // RLIMIT_FSIZE for the child, in bytes
    long addressSpaceLimit = -1;  // RLIMIT_AS for the child, in bytes
    unsigned uid = 0;             // nonzero: the child drops to this uid (and gid) before it runs
    int signalWhenBlocked = 0;    // sent once the tool sleeps in a system call (e.g. opening a FIFO)
    std::vector<long> blockedInSyscalls; // with signalWhenBlocked: only once it sleeps in one of these calls
    std::string signalOnceExists; // with signalWhenBlocked: only once this file of dir exists as well
    bool stalledReader = false;   // standard output is a pipe nobody reads until the tool has ended
    bool stdoutTerminal = false;  // standard output is a pseudo-terminal (raw mode), read by the runner
    bool captureWhenBlocked = false; // with signalWhenBlocked: keep what the output shows at that moment
    // A preloaded shim raises this signal in the tool right after a write to standard output has
    // returned: the count-th write whose bytes hold shimText (any write when it is empty).
    int shimSignal = 0;
    std::string shimText;
    int shimCount = 1;
    // With shimSignal: the signal comes right after the first fwrite to a file whose path holds this
    // text instead (standard output is left alone then).
    std::string shimFile;
    bool signalProcessGroup = false; // the signal goes to the tool's whole process group, as a terminal sends it
    // A file of dir on which the runner holds a write lease while the tool runs: the tool's opening of
    // it waits (up to the system's lease break time), a real blocked open of a regular file.
    std::string leasedFile;
    // A preloaded shim cuts this file of dir to shrinkTo bytes just before the tool first reads it: an
    // input that shrinks while the tool works on it, at a known moment.
    std::string shrinkFile;
    long shrinkTo = 0;
    // A preloaded shim gives the tool a monotonic clock that moves on by this many seconds at each
    // reading and stands still between them (negative: the system's clock).
    double clockStep = -1;
    std::string readOnlyDir;      // made a read-only mount in a private mount namespace for the child
    std::vector<int> closedHandles; // standard handles (0, 1, 2) the child starts without
    std::vector<int> ignoredSignals; // signals the child starts ignoring (as under nohup)
};

// The status of a child that could not make readOnlyDir read-only (no mount namespaces here).
inline constexpr int NoReadOnlyMountStatus = 119;

struct RunResult {
    int status = -1;     // exit status, or -1 when a signal ended the tool
    int signal = 0;      // the signal that ended it, if any
    std::string output;  // standard output, byte for byte
    // With signalWhenBlocked: the tool did not block as asked within the deadline, and the signal was
    // sent anyway (the runner also records a test failure).
    bool blockTimedOut = false;
    // With stalledReader: the tool did not end within the deadline and was killed (a test failure).
    bool endTimedOut = false;
    std::string outputWhenBlocked;  // with captureWhenBlocked
    // With leasedFile: why no lease could be taken (the tool was not run then; the test skips).
    std::string leaseRefused;
};

// The path of a built program of the suite (build/bin/<name>).
std::string ToolPath(const std::string& name);
RunResult RunTool(const std::string& tool, const std::vector<std::string>& words, const std::string& dir,
                  const RunOptions& options = {});
// Same, with an explicit program path rather than a tool name.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& words, const std::string& dir,
                     const RunOptions& options = {});

// Joins lines with CR LF after each, as the tools print them.
std::string CrLf(const std::vector<std::string>& lines);

#ifndef _WIN32
// strace from the search path, once it has shown that it can trace here (a container may forbid it);
// empty otherwise.
std::string Strace();
// The words for strace that make the calls of these system calls (a name or a class, "%%stat") that
// name the path, or a descriptor open on it, fail with the error, from the when-th such call on
// ("1": the first only, "2+": the second and every later one).
std::vector<std::string> FailingCall(const std::string& calls, const std::string& path, const std::string& error,
                                     const std::string& when = "1");
#endif
