// The program start: CreateProcessW of the named program in the current directory, then the wait.
#include "platform/process.h"

#include <windows.h>

#include <string>

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/process_text.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

// The exit code of a console process that Ctrl-C or Ctrl-Break ended.
constexpr DWORD ControlCExit = 0xC000013A;

}  // namespace

int StartCode(unsigned long error) {
    switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA: return CodeNotEnoughMemory;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MARKED_INVALID:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return CodeAccessDenied;
    default: return CodeFromWin32Error(error);
    }
}

std::wstring QuotedArgument(std::wstring_view argument) {
    // The quoting that the C runtime's argument split undoes: backslashes are literal except before a
    // quote, where they are doubled, and the quote itself is escaped.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

ProgramEnd RunAndWait(std::string_view program, std::string_view first, std::string_view second) {
    ProgramEnd end;
    std::string found;
    if (int code = ResolvePath(program, found)) {
        end.startStatus = code;
        return end;
    }
    // A path from the current directory as the application name: the system searches nowhere else
    // for it, and it works where the directory and the name together pass 260 characters.
    std::wstring application = L".\\" + WideText(found);
    DWORD attributes = GetFileAttributesW(application.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        end.startStatus = StartCode(GetLastError());
        return end;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        end.startStatus = CodeAccessDenied;
        return end;
    }
    std::wstring commandLine = QuotedArgument(application) + L" " + QuotedArgument(WideText(first)) + L" " +
                               QuotedArgument(WideText(second));

    // The child writes to the tool's console or files: the standard handles are passed on.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child)) {
        end.startStatus = StartCode(GetLastError());
        return end;
    }
    ::CloseHandle(child.hThread);
    DWORD exitCode = 0;
    if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(child.hProcess, &exitCode)) {
        end.startStatus = CodeFromWin32Error(GetLastError());
        ::CloseHandle(child.hProcess);
        return end;
    }
    ::CloseHandle(child.hProcess);
    end.interrupted = exitCode == ControlCExit;
    if (!end.interrupted) end.exitStatus = static_cast<int>(exitCode);
    return end;
}

}  // namespace platform
