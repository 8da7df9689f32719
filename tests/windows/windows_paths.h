// Helpers of the Windows tests: backslashed paths and whether the read-only attribute holds here.
#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>

#include "temp_dir.h"

inline std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// True when the system refuses to open a read-only file for writing (wine run by root does not).
inline bool ReadOnlyIsEnforced(const std::string& path) {
    HANDLE file = CreateFileW(std::filesystem::path(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    CloseHandle(file);
    return false;
}

// Why a row that needs access denied on a read-only file skips.
inline constexpr const char* ReadOnlyNotEnforced =
    "the read-only attribute is not enforced here (wine run by root): no access denied";

// The short 8.3 name the system gives the existing file; empty when the volume makes none for it.
inline std::string ShortName(const std::string& path) {
    wchar_t shortPath[MAX_PATH];
    DWORD length = GetShortPathNameW(std::filesystem::path(path).wstring().c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string name = std::filesystem::path(std::wstring(shortPath, length)).filename().string();
    return name == std::filesystem::path(path).filename().string() ? std::string() : name;
}

// Every regular file of the directory, by name, with its bytes: what a run left there.
inline std::map<std::string, std::string> Files(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = dir.Read(entry.path().filename().string());
    }
    return files;
}
