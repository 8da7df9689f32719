// Signal dispositions of a tool.
#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

InterruptAction interruptAction = nullptr;
bool exchanged = false;

extern "C" void OnInterrupt(int) {
    if (interruptAction != nullptr) interruptAction();
}

void Set(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGQUIT);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallToolHandlers(InterruptAction action) {
    interruptAction = action;
    exchanged = false;
    Set(SIGINT, OnInterrupt);
    Set(SIGQUIT, OnInterrupt);
    Set(SIGPIPE, SIG_IGN);
    Set(SIGXFSZ, SIG_IGN);
}

void RestoreSystemHandlers() {
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) Set(signal, SIG_DFL);
}

void ExchangeHandlers() {
    exchanged = !exchanged;
    void (*handler)(int) = exchanged ? SIG_IGN : OnInterrupt;
    Set(SIGINT, handler);
    Set(SIGQUIT, handler);
}

}  // namespace platform
