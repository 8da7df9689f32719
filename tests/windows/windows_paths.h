// Helpers of the Windows tests: backslashed paths and whether the read-only attribute holds here.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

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
