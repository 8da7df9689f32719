// Signal dispositions of a tool.
#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

#include "platform/posix/ending_signals.h"

namespace platform {
namespace {

InterruptAction interruptAction = nullptr;
bool exchanged = false;
// Requests to end that were ignored when the tool started (nohup) stay ignored.
bool ignoredAtStart[NSIG] = {};
// While a child program runs: its process, and the request to end that came meanwhile.
volatile sig_atomic_t childProcess = 0;
volatile sig_atomic_t endRequest = 0;

extern "C" void OnInterrupt(int) {
    if (interruptAction != nullptr) interruptAction();
}

// A request to end goes on to the child, and the tool ends once the child has.
extern "C" void OnEndRequest(int signal) {
    endRequest = signal;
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
    for (int signal : {SIGTERM, SIGHUP}) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        ignoredAtStart[signal] = before.sa_handler == SIG_IGN;
    }
    for (int signal : EndingSignals) Set(signal, OnInterrupt);
    Set(SIGPIPE, SIG_IGN);
    Set(SIGXFSZ, SIG_IGN);
}

void RestoreSystemHandlers() {
    for (int signal : EndingSignals) Set(signal, ignoredAtStart[signal] ? SIG_IGN : SIG_DFL);
    for (int signal : {SIGPIPE, SIGXFSZ}) Set(signal, SIG_DFL);
}

void ExchangeHandlers() {
    exchanged = !exchanged;
    if (exchanged) endRequest = 0;
    for (int signal : {SIGINT, SIGQUIT}) Set(signal, exchanged ? SIG_IGN : OnInterrupt);
    for (int signal : {SIGTERM, SIGHUP}) Set(signal, exchanged ? OnEndRequest : OnInterrupt);
    // The child has ended: a request that came while it ran ends the tool now.
    if (!exchanged && endRequest != 0) raise(endRequest);
}

void PassEndRequestsTo(int child) { childProcess = child; }

int PendingEndRequest() { return endRequest; }

}  // namespace platform
