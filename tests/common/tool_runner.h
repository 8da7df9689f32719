// Runs a built tool in a directory and collects its status, standard output and signal.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct RunOptions {
    std::string stdoutPath;       // standard output to this file (e.g. /dev/full) instead of captured
    bool stdoutClosedPipe = false; // standard output is a pipe whose reading end is already closed
    std::string stdinPath;        // standard input from this file (default /dev/null)
    long openFilesLimit = -1;     // RLIMIT_NOFILE (the soft limit) for the child
    long fileSizeLimit = -1;      // RLIMIT_FSIZE for the child, in bytes
    long addressSpaceLimit = -1;  // RLIMIT_AS for the child, in bytes
    uid_t uid = 0;                // nonzero: the child drops to this uid (and gid) before it runs
    int signalWhenBlocked = 0;    // sent once the tool sleeps in a system call (e.g. opening a FIFO)
    long blockedInSyscall = -1;   // with signalWhenBlocked: only once it sleeps in this system call
    bool signalProcessGroup = false; // the signal goes to the tool's whole process group, as a terminal sends it
    std::string readOnlyDir;      // made a read-only mount in a private mount namespace for the child
    std::vector<int> closedHandles; // standard handles (0, 1, 2) the child starts without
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
