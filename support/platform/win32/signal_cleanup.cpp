// The temporary file removed when Ctrl-C or Ctrl-Break ends the process.
#include "platform/signal_cleanup.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/text.h"

namespace platform {
namespace {

// The armed temporary file, as a wide name; the console's handler thread reads it.
wchar_t armedPath[8192];
volatile LONG armed = 0;

CRITICAL_SECTION& Guard() {
    static CRITICAL_SECTION section;
    static bool made = (InitializeCriticalSection(&section), true);
    (void)made;
    return section;
}

// The console's events that end the program: the file goes, then the system's own handling ends it.
BOOL WINAPI OnCleanupEvent(DWORD) {
    EnterCriticalSection(&Guard());
    if (armed) DeleteFileW(armedPath);
    armed = 0;
    LeaveCriticalSection(&Guard());
    return FALSE;
}

}  // namespace

void SignalCleanup::Hold() { EnterCriticalSection(&Guard()); }

void SignalCleanup::Release() { LeaveCriticalSection(&Guard()); }

void SignalCleanup::Arm(const char* path) {
    std::wstring wide = WideText(path);
    if (wide.size() >= sizeof armedPath / sizeof armedPath[0]) return;
    std::memcpy(armedPath, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    armed = 1;
    static bool installed = SetConsoleCtrlHandler(OnCleanupEvent, TRUE) != 0;
    (void)installed;
}

void SignalCleanup::Disarm() {
    Hold();
    armed = 0;
    Release();
}

}  // namespace platform
