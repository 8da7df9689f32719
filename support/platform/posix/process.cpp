// The program start: posix_spawn of the case-blind match in the current directory, then waitpid.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/case_blind.h"
#include "platform/posix/ending_signals.h"
#include "platform/error_codes.h"
#include "platform/posix/errno_codes.h"

extern char** environ;

namespace platform {
namespace {

// The child must not inherit what the tool itself ignores or catches: it runs under the defaults,
// except for a keyboard interrupt that the tool was started ignoring, which the child ignores too
// (a caught one is reset by the start anyway, and an ignored SIGTERM or SIGHUP is inherited).
struct SpawnSettings {
    posix_spawnattr_t attributes;
    SpawnSettings() {
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGXFSZ}) sigaddset(&defaults, signal);
        for (int signal : {SIGINT, SIGQUIT}) {
            if (!IgnoredAtStart(signal)) sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSettings() { posix_spawnattr_destroy(&attributes); }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// The DOS code of a program start where there is one: 8 for want of memory or of processes, 5 for a
// file that is no program of this system (as for one without permission).
int StartCode(int error) {
    if (error == ENOMEM || error == EAGAIN) return CodeNotEnoughMemory;
    return error == ENOEXEC ? CodeAccessDenied : CodeFromErrno(error);
}

}  // namespace

ProgramEnd RunAndWait(std::string_view program, std::string_view first, std::string_view second) {
    ProgramEnd end;
    std::string found;
    if (int code = ResolvePath(program, found)) {
        end.startStatus = code;
        return end;
    }
    // A path with a slash keeps posix_spawn to the current directory.
    std::string path = "./" + found;
    std::string firstArgument(first);
    std::string secondArgument(second);
    char* argv[] = {path.data(), firstArgument.data(), secondArgument.data(), nullptr};

    SpawnSettings settings;
    pid_t child = 0;
    // A request to end that came before the start: the program is not started at all.
    if (PendingEndRequest() != 0) {
        end.interrupted = true;
        return end;
    }
    int error = posix_spawn(&child, path.c_str(), nullptr, &settings.attributes, argv, environ);
    if (error != 0) {
        end.startStatus = StartCode(error);
        return end;
    }
    PassEndRequestsTo(child);
    if (int request = PendingEndRequest()) kill(child, request);
    // The child's end is awaited without reaping it, so its process number cannot go to another
    // process while a request to end may still be passed on to it.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    PassEndRequestsTo(0);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            end.startStatus = CodeFromErrno(errno);
            return end;
        }
    }
    if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
        end.interrupted = end.signal == SIGINT || end.signal == SIGQUIT;
    }
    return end;
}

}  // namespace platform
