// The compressor's system calls on Windows: NUL for missing standard handles, the console test for
// standard error, and the removal of the temporary output when Ctrl-C or Ctrl-Break ends it.
#include "platform/packer_system.h"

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

unsigned SecureStandardHandles() {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    unsigned closed = 0;
    for (int i = 0; i < 3; ++i) {
        HANDLE handle = GetStdHandle(streams[i]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        closed |= 1u << i;
        HANDLE null = CreateFileW(L"NUL", i == 0 ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (null != INVALID_HANDLE_VALUE) SetStdHandle(streams[i], null);
    }
    return closed;
}

bool StandardErrorIsTerminal() { return GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR; }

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
