// Missing standard handles filled with NUL.
#include "platform/standard_handles.h"

#include <windows.h>

#include "platform/win32/error_codes.h"

namespace platform {

int FillStandardHandles(MissingHandles& missing) {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    bool* flags[] = {&missing.input, &missing.output, &missing.error};
    for (int i = 0; i < 3; ++i) {
        HANDLE handle = GetStdHandle(streams[i]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        *flags[i] = true;
        // Inheritable, so that a program the tool starts finds the same standard handle.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE null = CreateFileW(L"NUL", i == 0 ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE) return CodeFromWin32Error(GetLastError());
        SetStdHandle(streams[i], null);
    }
    return 0;
}

}  // namespace platform
