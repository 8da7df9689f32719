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
// An event that came while a child program might run, kept so that the tool ends once it is back.
std::atomic<bool> held{false};
// The tool has chosen its status: an event no longer changes it.
std::atomic<bool> ending{false};
// The thread that ends the tool, once one has taken it on (0 before).
std::atomic<DWORD> endingThread{0};
HANDLE mainThread = nullptr;

// How long the main thread has to reach a file call before the handler's thread ends the tool.
constexpr DWORD GraceMilliseconds = 1000;

// Makes the calling thread the one that ends the tool; false when another one is at it already.
bool TakeTheEnd() {
    DWORD none = 0;
    return endingThread.compare_exchange_strong(none, GetCurrentThreadId());
}

[[noreturn]] void EndTheTool() {
    if (interruptAction != nullptr) interruptAction();
    ExitProcess(255);
}

}  // namespace

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (ending) return TRUE;
    // While a child program runs, the event is the child's: it shares the console and gets it too.
    // It is kept before the test, so that an exchange back that has just passed it sees it.
    held = true;
    if (ignoring) return TRUE;
    requested = true;
    // A read or write that blocks (a console, a pipe) returns, and the main thread ends the tool.
    if (mainThread != nullptr) CancelSynchronousIo(mainThread);
    if (mainThread != nullptr && WaitForSingleObject(mainThread, GraceMilliseconds) != WAIT_TIMEOUT) return TRUE;
    // The main thread has taken the end on (and writes the buffered text), or it computes without a
    // file call: then it is held still and the tool ends from here.
    if (!TakeTheEnd()) return TRUE;
    if (mainThread != nullptr) SuspendThread(mainThread);
    EndTheTool();
}

void EndIfInterrupted() {
    // The action's own writes come back here on the ending thread.
    if (!requested || endingThread == GetCurrentThreadId()) return;
    // The handler's thread is ending the tool: this thread only waits to be ended.
    if (!TakeTheEnd()) Sleep(INFINITE);
    EndTheTool();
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

// The handler stays: without it the system's default would end the tool with its own exit code.
void HoldEndingSignals() { ending = true; }

void ExchangeHandlers() {
    if (!ignoring) {
        held = false;
        ignoring = true;
        return;
    }
    ignoring = false;
    // An event that came just before the child started or after it ended is not lost.
    if (held) {
        requested = true;
        EndIfInterrupted();
    }
}

}  // namespace platform
