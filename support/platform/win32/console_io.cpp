// HandOver on Windows: the interrupt is taken on the tool's own thread between transfers (or the
// console's thread holds that thread still), so the count of what was handed over is always exact.
#include "platform/console_io.h"

#include <windows.h>

#include <algorithm>

#include "platform/error_codes.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/interrupts.h"

namespace platform {
namespace {

HANDLE Native(Handle handle) { return reinterpret_cast<HANDLE>(handle.value); }

}  // namespace

int HandOver(Handle handle, const unsigned char* block, std::size_t count, volatile std::sig_atomic_t& sent) {
    while (static_cast<std::size_t>(sent) < count) {
        EndIfInterrupted();
        auto done = static_cast<std::size_t>(sent);
        DWORD n = 0;
        // A pipe nobody reads holds the write here; Ctrl-C cancels it and the tool ends.
        if (!WriteFile(Native(handle), block + done, static_cast<DWORD>(count - done), &n, nullptr)) {
            DWORD error = GetLastError();
            EndIfInterrupted();
            return done > 0 ? CodeDiskWriteError : CodeFromWin32Error(error);
        }
        if (n == 0) return CodeDiskWriteError;
        sent = static_cast<std::sig_atomic_t>(done + n);
    }
    return 0;
}

void HandOverWithoutWaiting(Handle handle, const unsigned char* block, std::size_t count) {
    HANDLE output = Native(handle);
    // A pipe whose reader stopped must not hold the tool: without waiting, it takes what fits.
    if (GetFileType(output) == FILE_TYPE_PIPE) {
        DWORD mode = PIPE_NOWAIT;
        SetNamedPipeHandleState(output, &mode, nullptr, nullptr);
    }
    DWORD n = 0;
    WriteFile(output, block, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &n, nullptr);
}

}  // namespace platform
