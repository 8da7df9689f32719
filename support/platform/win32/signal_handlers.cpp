// The console's control events as the tool's keyboard interrupt.
#include "platform/signals.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/interrupts.h"

namespace platform {
namespace {

InterruptAction interruptAction = nullptr;
std::atomic<bool> requested{false};
std::atomic<bool> ignoring{false};
std::atomic<bool> ending{false};
HANDLE mainThread = nullptr;

// How long the main thread has to reach a file call before the handler's thread ends the tool.
constexpr DWORD GraceMilliseconds = 1000;

void RunActionOnce() {
    if (ending.exchange(true)) return;
    if (interruptAction != nullptr) interruptAction();
    ExitProcess(255);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // While a child program runs, the event is the child's: it shares the console and gets it too.
    if (ignoring) return TRUE;
    requested = true;
    // A read or write that blocks (a console, a pipe) returns, and the main thread ends the tool.
    if (mainThread != nullptr) CancelSynchronousIo(mainThread);
    if (mainThread != nullptr && WaitForSingleObject(mainThread, GraceMilliseconds) != WAIT_TIMEOUT) return TRUE;
    // The main thread computes without a file call: it is held still and the tool ends from here.
    if (mainThread != nullptr) SuspendThread(mainThread);
    RunActionOnce();
    return TRUE;
}

}  // namespace

void EndIfInterrupted() {
    if (requested && !ending) RunActionOnce();
}

void InstallToolHandlers(InterruptAction action) {
    interruptAction = action;
    ignoring = false;
    if (mainThread == nullptr) {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    }
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RestoreSystemHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

void ExchangeHandlers() { ignoring = !ignoring; }

}  // namespace platform
