// The tool runner: fork, set up the child's directory, streams and limits, exec, collect.
#include "tool_runner.h"

#include "pipe_feeder.h"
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// How long a tool may take to reach the point where a test sends it a signal, and to end after it.
constexpr std::chrono::seconds BlockDeadline{60};
const char* const ShimPath = SUITE_TEST_DIR "/libinterrupt_shim.so";
const char* const ShrinkShimPath = SUITE_TEST_DIR "/libshrink_shim.so";
const char* const ClockShimPath = SUITE_TEST_DIR "/libclock_shim.so";

// A write lease on a file (RunOptions::leasedFile), held from its making to its end. Another open of
// the file waits until the holder gives the lease up; the system asks the holder by a signal, here
// SIGURG, whose default is to be ignored.
class Lease {
public:
    explicit Lease(const std::string& path) {
        if (path.empty()) return;
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0 || fcntl(fd_, F_SETSIG, SIGURG) != 0 || fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
            refused_ = "no write lease can be taken on " + path + " here (" + std::strerror(errno) + ")";
        }
    }
    ~Lease() {
        if (fd_ >= 0) close(fd_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    const std::string& Refused() const { return refused_; }

private:
    int fd_ = -1;
    std::string refused_;
};

// Everything the output holds now. A terminal hands text on from a work queue, but a read that finds
// nothing there waits for that queue first, so a read that would block finds all the tool has
// written; what still comes within a moment is taken as well.
std::string ReadAvailable(int fd) {
    std::string text;
    char buffer[4096];
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    fcntl(fd, F_SETFL, flags);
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

// A copy of the program that another user can run. The checkout may lie below a directory that
// only its owner may enter (a 0700 home or mktemp -d), so a child that drops to an unprivileged
// user runs a copy in a directory of this test process that everyone may enter, removed at its end.
class ReachableCopies {
public:
    ~ReachableCopies() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    std::string Of(const std::string& program) {
        namespace fs = std::filesystem;
        if (dir_.empty()) {
            fs::path dir = fs::temp_directory_path() / ("vlxtools-programs-" + std::to_string(getpid()));
            fs::remove_all(dir);
            fs::create_directory(dir);
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
            dir_ = dir;
        }
        fs::path copy = dir_ / fs::path(program).filename();
        if (!fs::exists(copy)) {
            fs::copy_file(program, copy);
            fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        }
        return copy.string();
    }

private:
    std::filesystem::path dir_;
};

// What the child execs, made before fork: after fork only calls that allocate nothing are safe.
struct ChildCommand {
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

ChildCommand MakeChildCommand(const std::string& program, const std::vector<std::string>& words,
                              const RunOptions& options) {
    ChildCommand command;
    std::vector<std::pair<std::string, std::string>> added;
    std::string preload;
    if (options.shimSignal != 0) {
        preload = ShimPath;
        added.insert(added.end(), {{"VLX_SHIM_SIGNAL", std::to_string(options.shimSignal)},
                                   {"VLX_SHIM_TEXT", options.shimText},
                                   {"VLX_SHIM_COUNT", std::to_string(options.shimCount)},
                                   {"VLX_SHIM_FILE", options.shimFile}});
    }
    if (!options.shrinkFile.empty()) {
        preload += (preload.empty() ? "" : ":") + std::string(ShrinkShimPath);
        added.insert(added.end(), {{"VLX_SHRINK_FILE", options.shrinkFile}, {"VLX_SHRINK_TO", std::to_string(options.shrinkTo)}});
    }
    if (options.clockStep >= 0) {
        preload += (preload.empty() ? "" : ":") + std::string(ClockShimPath);
        added.insert(added.end(), {{"VLX_CLOCK_STEP", std::to_string(options.clockStep)}});
    }
    if (!preload.empty()) {
        // The sanitizer runtime wants to come first; the shims only wrap write, read and the clock.
        added.insert(added.end(), {{"LD_PRELOAD", preload}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string entry = *variable;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = std::any_of(added.begin(), added.end(), [&](const auto& pair) { return pair.first == name; });
        if (!replaced) command.environment.push_back(std::move(entry));
    }
    for (const auto& [name, value] : added) command.environment.push_back(name + "=" + value);
    command.argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& word : words) command.argv.push_back(const_cast<char*>(word.c_str()));
    command.argv.push_back(nullptr);
    for (std::string& entry : command.environment) command.envp.push_back(entry.data());
    command.envp.push_back(nullptr);
    return command;
}

[[noreturn]] void RunChild(const std::string& program, ChildCommand& command, const std::string& dir,
                           const RunOptions& options, int outputFd, int inputFd) {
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
    int input = inputFd >= 0 ? inputFd : open(options.stdinPath.empty() ? "/dev/null" : options.stdinPath.c_str(), O_RDONLY);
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
    for (int ignored : options.ignoredSignals) signal(ignored, SIG_IGN);
    for (int handle : options.closedHandles) close(handle);
    execve(program.c_str(), command.argv.data(), command.envp.data());
    _exit(127);
}

}  // namespace

std::string ToolPath(const std::string& name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

std::string Strace() {
    static const std::string found = [] {
        const char* path = std::getenv("PATH");
        std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
        for (std::string dir; std::getline(dirs, dir, ':');) {
            std::string candidate = dir + "/strace";
            if (access(candidate.c_str(), X_OK) != 0) continue;
            TempDir scratch;
            if (RunProgram(candidate, {"-o", "/dev/null", "/bin/true"}, scratch.Path()).status == 0) return candidate;
        }
        return std::string();
    }();
    return found;
}

std::vector<std::string> FailingCall(const std::string& calls, const std::string& path, const std::string& error,
                                     const std::string& when) {
    return {"--quiet=path-resolution", "-P", path, "-e", "trace=" + calls,
            "-e", "inject=" + calls + ":error=" + error + ":when=" + when};
}

RunResult RunTool(const std::string& tool, const std::vector<std::string>& words, const std::string& dir,
                  const RunOptions& options) {
    return RunProgram(ToolPath(tool), words, dir, options);
}

RunResult RunProgram(const std::string& given, const std::vector<std::string>& words, const std::string& dir,
                     const RunOptions& options) {
    static ReachableCopies copies;
    const std::string program = options.uid != 0 ? copies.Of(given) : given;
    Lease lease(options.leasedFile.empty() ? "" : dir + "/" + options.leasedFile);
    if (!lease.Refused().empty()) {
        RunResult refused;
        refused.leaseRefused = lease.Refused();
        return refused;
    }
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
    ChildCommand command = MakeChildCommand(program, words, options);
    // A pipe that a thread fills with the bytes of stdinPath: made before the child starts, so it
    // has its reading end whenever it runs, and closed by the thread once every byte is written.
    int inputFds[2] = {-1, -1};
    std::string inputBytes;
    if (options.stdinPipe) {
        inputBytes = ReadFileBytes(options.stdinPath);
        if (pipe2(inputFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) RunChild(program, command, dir, options, pipeFds[1], inputFds[0]);
    std::optional<PipeFeeder> feeder;
    if (options.stdinPipe) {
        close(inputFds[0]);
        feeder.emplace(inputFds[1], std::move(inputBytes));
    }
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
    feeder.reset();
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}
