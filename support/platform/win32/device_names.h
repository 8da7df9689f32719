// What the system itself makes of a name: a reserved device name (CON, CONIN$, AUX, COM1, NUL.TXT, a
// name with trailing dots or spaces) resolves into the device namespace, \\.\NAME, as a pipe's name
// \\.\pipe\... does. Told from the name alone, so that no device is opened to learn it.
#pragma once

#include <windows.h>

#include <cwctype>
#include <string>
#include <string_view>

namespace platform {

enum class NameKind { File, NullDevice, OtherDevice };

inline NameKind KindOfName(const std::wstring& path) {
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return NameKind::File;  // the open reports what is wrong with it
    std::wstring full(length, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
    constexpr std::wstring_view DeviceSpace = L"\\\\.\\";
    if (!full.starts_with(DeviceSpace)) return NameKind::File;
    // A path below a drive (\\.\Z:\dir\a.bin) is the file on it, as the same path is for writing;
    // the drive itself (\\.\Z:) is its volume, a device.
    std::wstring_view rest = std::wstring_view(full).substr(DeviceSpace.size());
    if (rest.size() > 3 && iswalpha(rest[0]) && rest[1] == L':' && rest[2] == L'\\') return NameKind::File;
    return _wcsicmp(full.c_str() + DeviceSpace.size(), L"NUL") == 0 ? NameKind::NullDevice : NameKind::OtherDevice;
}

}  // namespace platform
