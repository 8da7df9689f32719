// The Windows command tail: the process's own command line after the program name, as UTF-8.
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/command_line.h"
#include "platform/win32/text.h"

namespace platform {

std::wstring_view TailAfterProgramName(std::wstring_view line) {
    // The program name is quoted up to the next quote, or runs up to the first space or tab; no
    // backslash rule applies to it.
    std::size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        std::size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
    }
    return line.substr(at);
}

std::string CommandTail(int, const char* const*) {
    // main's argv is in the ANSI code page, which cannot hold every name; the wide line can.
    return Utf8Text(TailAfterProgramName(GetCommandLineW()));
}

std::vector<std::string> ArgumentVector(int, const char* const*) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (words == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(words[i]));
    LocalFree(words);
    return arguments;
}

}  // namespace platform
