// The signals that end a tool as the keyboard interrupt does (for the platform's own files only).
#pragma once

#include <signal.h>

namespace platform {

// Ctrl-C, Ctrl-\, a job being cancelled, the terminal going away.
inline constexpr int EndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

inline sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
    return set;
}

// Between two handler exchanges (a child program runs): SIGTERM and SIGHUP go on to this child
// process (0: none yet, or no longer), and the first ending signal that came is kept.
void PassEndRequestsTo(int child);
int PendingEndRequest();
// The signal was ignored when the tool started, and the tool keeps it so.
bool IgnoredAtStart(int signal);

}  // namespace platform
