// Win32 directory listings and path rules, for the directory search and the case-blind resolution.
#include <windows.h>

#include "platform/dir_search.h"
#include "platform/error_codes.h"
#include "name_match.h"
#include "platform/system_layer.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

// Hidden and system files are left out of a search, as the system's own search leaves them out.
constexpr DWORD Hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD LeftOut = FILE_ATTRIBUTE_DIRECTORY | Hidden;

std::wstring PatternIn(const std::string& directory) { return WideText(directory) + L"*"; }

bool LeadsNowhere(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A symbolic link is followed: it counts as a regular file when what it names opens as a file. Gives
// 0 with isFile set, or the code of a failure other than a dangling link's.
int LinkNamesFile(const std::wstring& name, bool& isFile) {
    isFile = false;
    HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return LeadsNowhere(error) ? 0 : CodeFromWin32Error(error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    int code = 0;
    if (GetFileInformationByHandle(file, &info)) {
        isFile = (info.dwFileAttributes & LeftOut) == 0;
    } else {
        code = CodeFromWin32Error(GetLastError());
    }
    ::CloseHandle(file);
    return code;
}

// Walks the entries of a search; gives 0 at the normal end or the failure's code. A visit that gives
// a code ends the walk with it.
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
        if (name == L"." || name == L"..") continue;
        if (int failed = visit(entry)) {
            FindClose(find);
            return failed;
        }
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

int PathExists(const std::string& path, bool& exists) {
    exists = GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists) return 0;
    DWORD error = GetLastError();
    return LeadsNowhere(error) ? 0 : CodeFromWin32Error(error);
}

int StampOfDirectory(const std::string& directory, DirectoryStamp& stamp) {
    HANDLE dir = CreateFileW(directory.empty() ? L"." : WideText(directory).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return LeadsNowhere(error) ? CodePathNotFound : CodeFromWin32Error(error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool read = GetFileInformationByHandle(dir, &info) != 0;
    DWORD error = read ? 0 : GetLastError();
    ::CloseHandle(dir);
    if (!read) return CodeFromWin32Error(error);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return CodePathNotFound;
    stamp.identity = {info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, {}};
    // The last write time comes in 100-nanosecond steps.
    std::uint64_t ticks = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
    stamp.seconds = static_cast<std::int64_t>(ticks / 10000000);
    stamp.nanoseconds = static_cast<std::int64_t>(ticks % 10000000) * 100;
    return 0;
}

int ListDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    return ForEachEntry(PatternIn(directory), [&](const WIN32_FIND_DATAW& entry) {
        names.push_back(Utf8Text(entry.cFileName));
        return 0;
    });
}

int IsHiddenFromSearch(const std::string& directory, std::string_view name, bool& hidden) {
    hidden = false;
    DWORD attributes = GetFileAttributesW(WideText(directory + std::string(name)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return LeadsNowhere(error) ? 0 : CodeFromWin32Error(error);
    }
    hidden = (attributes & Hidden) != 0;
    return 0;
}

int ListMatchingFiles(std::string_view pattern, std::vector<std::string>& names) {
    names.clear();
    // The system's own match of "*.LEV" would also take "x.level" (through its short name), so every
    // name is listed and the pattern matched here, by the rule both systems share.
    return ForEachEntry(L"*", [&](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & LeftOut) != 0) return 0;
        std::string name = Utf8Text(entry.cFileName);
        if (!vlxformat::MatchesPattern(pattern, name)) return 0;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            bool isFile = false;
            if (int failed = LinkNamesFile(entry.cFileName, isFile)) return failed;
            if (!isFile) return 0;
        }
        names.push_back(std::move(name));
        return 0;
    });
}

}  // namespace platform
