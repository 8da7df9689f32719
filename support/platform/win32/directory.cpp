// Win32 directory listings and path rules, for the directory search and the case-blind resolution.
#include <windows.h>

#include "name_match.h"
#include "platform/system_layer.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

// Hidden and system files are left out of a search, as the system's own search leaves them out.
constexpr DWORD LeftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::wstring PatternIn(const std::string& directory) { return WideText(directory) + L"*"; }

// A symbolic link is followed: it counts as a regular file when what it names opens as a file.
bool LinkNamesFile(const std::wstring& name) {
    HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool isFile = GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & LeftOut) == 0;
    ::CloseHandle(file);
    return isFile;
}

// Walks the entries of a search; gives 0 at the normal end or the failure's code.
template <class Visit>
int ForEachEntry(const std::wstring& pattern, Visit visit) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : CodeFromWin32Error(error);
    }
    do {
        std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") visit(entry);
    } while (FindNextFileW(find, &entry));
    DWORD error = GetLastError();
    FindClose(find);
    return error == ERROR_NO_MORE_FILES ? 0 : CodeFromWin32Error(error);
}

}  // namespace

const PathRules& SystemPathRules() {
    static const PathRules rules{.drivesAreReal = true, .namesFoldCase = true};
    return rules;
}

bool PathExists(const std::string& path) { return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool StampOfDirectory(const std::string& directory, DirectoryStamp& stamp) {
    HANDLE dir = CreateFileW(directory.empty() ? L"." : WideText(directory).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool taken = GetFileInformationByHandle(dir, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(dir);
    if (!taken) return false;
    stamp.identity = {info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, {}};
    // The last write time comes in 100-nanosecond steps.
    std::uint64_t ticks = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
    stamp.seconds = static_cast<std::int64_t>(ticks / 10000000);
    stamp.nanoseconds = static_cast<std::int64_t>(ticks % 10000000) * 100;
    return true;
}

bool ListDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    return ForEachEntry(PatternIn(directory), [&](const WIN32_FIND_DATAW& entry) {
               names.push_back(Utf8Text(entry.cFileName));
           }) == 0;
}

int ListMatchingFiles(std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    // The system's own match of "*.LEV" would also take "x.level" (through its short name), so every
    // name is listed and the pattern matched here, by the rule both systems share.
    return ForEachEntry(L"*", [&](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & LeftOut) != 0) return;
        std::string name = Utf8Text(entry.cFileName);
        if (!vlxformat::MatchesPattern(pattern, name)) return;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !LinkNamesFile(entry.cFileName)) return;
        names.push_back(std::move(name));
    });
}

}  // namespace platform
