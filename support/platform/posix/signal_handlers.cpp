// Signal dispositions of a tool.
#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

#include "platform/posix/ending_signals.h"

namespace platform {
namespace {

InterruptAction interruptAction = nullptr;
bool exchanged = false;
// Ending signals that were ignored when the tool started stay ignored: SIGTERM and SIGHUP under
// nohup, SIGINT and SIGQUIT for a job that a shell without job control starts with `&`.
bool ignoredAtStart[NSIG] = {};
// While a child program runs: its process, and the first ending signal that came meanwhile.
volatile sig_atomic_t childProcess = 0;
volatile sig_atomic_t endRequest = 0;

extern "C" void OnInterrupt(int) {
    if (interruptAction != nullptr) interruptAction();
}

// A keyboard interrupt while a child may run: the terminal sends it to the child too, and the tool
// ends once the child has. Kept, not ignored, so that one that comes just before the child starts
// or just after it was reaped still ends the tool.
extern "C" void OnHeldInterrupt(int signal) {
    if (endRequest == 0) endRequest = signal;
}

// A request to end goes on to the child, and the tool ends once the child has.
extern "C" void OnEndRequest(int signal) {
    if (endRequest == 0) endRequest = signal;
    pid_t child = childProcess;
    if (child > 0) kill(child, signal);
}

void Set(int signal, void (*handler)(int)) {
    if (ignoredAtStart[signal] && handler != SIG_DFL) handler = SIG_IGN;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = EndingSignalSet();
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallToolHandlers(InterruptAction action) {
    interruptAction = action;
    exchanged = false;
    for (int signal : EndingSignals) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        ignoredAtStart[signal] = before.sa_handler == SIG_IGN;
    }
    for (int signal : EndingSignals) Set(signal, OnInterrupt);
    Set(SIGPIPE, SIG_IGN);
    Set(SIGXFSZ, SIG_IGN);
}

void HoldEndingSignals() {
    // Blocked rather than given back to the defaults: a signal now would end the process by the
    // signal (and SIGQUIT with a core file) although the work is done.
    sigset_t ending = EndingSignalSet();
    sigprocmask(SIG_BLOCK, &ending, nullptr);
}

void ExchangeHandlers() {
    exchanged = !exchanged;
    if (exchanged) endRequest = 0;
    for (int signal : {SIGINT, SIGQUIT}) Set(signal, exchanged ? OnHeldInterrupt : OnInterrupt);
    for (int signal : {SIGTERM, SIGHUP}) Set(signal, exchanged ? OnEndRequest : OnInterrupt);
    // The child has ended (or never started): a signal that came meanwhile ends the tool now, the
    // handlers being back. One that came after the test is no longer held: it ends the tool itself.
    if (!exchanged && endRequest != 0) raise(endRequest);
}

void PassEndRequestsTo(int child) { childProcess = child; }

bool IgnoredAtStart(int signal) { return ignoredAtStart[signal]; }

int PendingEndRequest() { return endRequest; }

}  // namespace platform
