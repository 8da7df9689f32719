// Starting a program of the current directory and waiting for its end.
#pragma once

#include <string_view>

namespace platform {

struct ProgramEnd {
    // 0 when the program started and has ended; 2 when there is no such file, 5 when it cannot be
    // executed, 8 when the system lacks the memory or the processes for it (DOS's codes of a
    // program start), otherwise the code of the failure.
    int startStatus = 0;
    // The program's own exit status, when it ended by exiting.
    int exitStatus = 0;
    // The signal that ended it, 0 when it exited (always 0 on Windows, where a crash is an exit code).
    int signal = 0;
    // True when a keyboard interrupt (SIGINT or SIGQUIT; Ctrl-C or Ctrl-Break on Windows) ended it, or
    // when the tool was asked to end (SIGTERM, SIGHUP) before it could start it.
    bool interrupted = false;
};

// Finds the program (a bare file name) in the current directory ignoring letter case (nowhere else, no search path) and
// runs it without a shell, with exactly two arguments, each passed whole. The child gets the default
// handling of SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ and the tool's environment, directory and console.
// On Windows the program is started by the path ".\<name>", which the system completes from the
// current directory also where the two together pass 260 characters, with a command line that
// quotes both arguments.
ProgramEnd RunAndWait(std::string_view program, std::string_view first, std::string_view second);

}  // namespace platform
