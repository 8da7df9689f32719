// Missing standard handles filled with NUL; the C runtime's standard streams made binary.
#include "platform/standard_handles.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/win32/error_codes.h"

namespace platform {

const std::string_view TextLineEnd = "\r\n";

int FillStandardHandles(MissingHandles& missing) {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    bool* flags[] = {&missing.input, &missing.output, &missing.error};
    int failure = 0;
    for (int i = 0; i < 3; ++i) {
        HANDLE handle = GetStdHandle(streams[i]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        *flags[i] = true;
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE null = CreateFileW(L"NUL", i == 0 ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE) {
            if (failure == 0) failure = CodeFromWin32Error(GetLastError());
            continue;
        }
        SetStdHandle(streams[i], null);
    }
    return failure;
}

void MakeStandardStreamsBinary() {
    // A stream the process was started without has no descriptor; the call then fails, harmlessly.
    for (std::FILE* stream : {stdin, stdout, stderr}) (void)_setmode(_fileno(stream), _O_BINARY);
}

void FailWritesToClosedPipes() {}

// A handle has a console mode only when it is a console, where every character device (NUL
// included) is a character file.
bool IsTerminal(StandardStream stream) {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(streams[static_cast<int>(stream)]), &mode) != 0;
}

}  // namespace platform
