// The temporary file removed by the signals that end the process.
#include "platform/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

char armedPath[8192];
volatile sig_atomic_t armed = 0;

extern "C" void OnCleanupSignal(int signal) {
    if (armed) unlink(armedPath);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Delivered with the default action as soon as the handler returns and the signal is unblocked.
    raise(signal);
}

sigset_t CleanupSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : CleanupSignals) sigaddset(&set, signal);
    return set;
}

sigset_t heldBefore;

}  // namespace

void SignalCleanup::Hold() {
    sigset_t set = CleanupSet();
    sigprocmask(SIG_BLOCK, &set, &heldBefore);
}

void SignalCleanup::Release() { sigprocmask(SIG_SETMASK, &heldBefore, nullptr); }

void SignalCleanup::Arm(const char* path) {
    std::size_t length = std::strlen(path);
    if (length >= sizeof armedPath) return;  // such a path could not have been created
    std::memcpy(armedPath, path, length + 1);
    armed = 1;
    struct sigaction action {};
    action.sa_handler = OnCleanupSignal;
    action.sa_mask = CleanupSet();
    for (int signal : CleanupSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        // A signal the caller was started to ignore stays ignored (nohup, a background job).
        if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

void SignalCleanup::Disarm() {
    Hold();
    armed = 0;
    Release();
}

}  // namespace platform
