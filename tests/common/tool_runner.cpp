// The tool runner: fork, set up the child's directory, streams and limits, exec, collect.
#include "tool_runner.h"

#include "temp_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

// How long a tool may take to reach the point where a test sends it a signal, and to end after it.
constexpr std::chrono::seconds BlockDeadline{20};
const char* const ShimPath = SUITE_TEST_DIR "/libinterrupt_shim.so";

// Everything the output holds now, taking what still comes within a moment (a terminal hands text on
// from a work queue).
std::string ReadAvailable(int fd) {
    std::string text;
    char buffer[4096];
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 200) == 1 && (ready.revents & POLLIN) != 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// A pseudo-terminal in raw mode, so the text arrives as the tool wrote it: {terminal side, tool side}.
std::pair<int, int> OpenTerminal() {
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) throw std::runtime_error("no pty");
    int tool = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tool < 0) throw std::runtime_error("pty side cannot be opened");
    termios mode{};
    tcgetattr(tool, &mode);
    cfmakeraw(&mode);
    tcsetattr(tool, TCSANOW, &mode);
    return {terminal, tool};
}

// Waits for the child's end up to the deadline; past it the child is killed.
bool EndsInTime(pid_t pid, int& status) {
    auto deadline = std::chrono::steady_clock::now() + BlockDeadline;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The number of the system call the process is in, or -1.
long CurrentSyscall(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return syscall >> number ? number : -1;
}

// True once the child runs the program (past exec) and sleeps in a system call (one of these, if any).
bool SleepsInProgram(pid_t pid, const std::string& program, const std::vector<long>& syscalls) {
    if (!syscalls.empty() && std::find(syscalls.begin(), syscalls.end(), CurrentSyscall(pid)) == syscalls.end()) {
        return false;
    }
    char exe[PATH_MAX];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = 0;
    char real[PATH_MAX];
    if (realpath(program.c_str(), real) == nullptr || std::string(exe) != real) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

[[noreturn]] void RunChild(const std::string& program, const std::vector<std::string>& words, const std::string& dir,
                           const RunOptions& options, int outputFd) {
    if (!options.readOnlyDir.empty()) {
        const char* ro = options.readOnlyDir.c_str();
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(ro, ro, nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, ro, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            _exit(NoReadOnlyMountStatus);
        }
    }
    if (options.signalProcessGroup && setpgid(0, 0) != 0) _exit(118);
    if (chdir(dir.c_str()) != 0) _exit(120);
    int input = open(options.stdinPath.empty() ? "/dev/null" : options.stdinPath.c_str(), O_RDONLY);
    if (input < 0 || dup2(input, 0) < 0) _exit(121);
    if (!options.stdoutPath.empty()) {
        int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0) _exit(122);
        outputFd = out;
    }
    if (dup2(outputFd, 1) < 0) _exit(123);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (options.fileSizeLimit >= 0) {
        rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    if (options.addressSpaceLimit >= 0) {
        rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit), static_cast<rlim_t>(options.addressSpaceLimit)};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(117);
    }
    if (options.openFilesLimit >= 0) {
        // The soft limit only: a program the tool starts may raise it again.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(options.openFilesLimit);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    if (options.uid != 0 && (setgroups(0, nullptr) != 0 || setgid(options.uid) != 0 || setuid(options.uid) != 0)) {
        _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (options.shimSignal != 0) {
        setenv("LD_PRELOAD", ShimPath, 1);
        setenv("VLX_SHIM_SIGNAL", std::to_string(options.shimSignal).c_str(), 1);
        setenv("VLX_SHIM_TEXT", options.shimText.c_str(), 1);
        setenv("VLX_SHIM_COUNT", std::to_string(options.shimCount).c_str(), 1);
        // The sanitizer runtime wants to come first; the shim only wraps write.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    for (int ignored : options.ignoredSignals) signal(ignored, SIG_IGN);
    for (int handle : options.closedHandles) close(handle);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

std::string ToolPath(const std::string& name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

RunResult RunTool(const std::string& tool, const std::vector<std::string>& words, const std::string& dir,
                  const RunOptions& options) {
    return RunProgram(ToolPath(tool), words, dir, options);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& words, const std::string& dir,
                     const RunOptions& options) {
    if (options.stdinPipe) throw std::runtime_error("a fed standard input pipe is made by the Windows runner only");
    int pipeFds[2];
    if (options.stdoutTerminal) {
        auto [terminal, tool] = OpenTerminal();
        pipeFds[0] = terminal;
        pipeFds[1] = tool;
    } else if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (options.stdoutClosedPipe) {
        close(pipeFds[0]);
        pipeFds[0] = -1;
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) RunChild(program, words, dir, options, pipeFds[1]);
    close(pipeFds[1]);

    RunResult result;
    if (options.signalWhenBlocked != 0) {
        auto deadline = std::chrono::steady_clock::now() + BlockDeadline;
        while (!SleepsInProgram(pid, program, options.blockedInSyscalls) ||
               (!options.signalOnceExists.empty() && !PathExists(dir + "/" + options.signalOnceExists))) {
            if (std::chrono::steady_clock::now() >= deadline) {
                result.blockTimedOut = true;
                ADD_FAILURE() << program << " did not block within " << BlockDeadline.count()
                              << " s; the signal was sent anyway";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (options.captureWhenBlocked) {
            if (options.stdoutPath.empty()) {
                result.outputWhenBlocked = ReadAvailable(pipeFds[0]);
                result.output = result.outputWhenBlocked;
            } else {
                result.outputWhenBlocked = ReadFileBytes(options.stdoutPath);
            }
        }
        kill(options.signalProcessGroup ? -pid : pid, options.signalWhenBlocked);
    }

    int status = 0;
    bool ended = false;
    if (options.stalledReader) {
        result.endTimedOut = !EndsInTime(pid, status);
        if (result.endTimedOut) ADD_FAILURE() << program << " did not end within " << BlockDeadline.count() << " s";
        ended = true;
    }
    if (pipeFds[0] >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;  // a terminal whose other side is gone reads EIO
            }
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    while (!ended && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}
