// Paths from the tools' UTF-8 names and back. A path made from a plain std::string takes it in the
// ANSI code page on Windows, which cannot hold every name; from UTF-8 it holds the same characters
// on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

inline std::filesystem::path Utf8Path(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }

inline std::string Utf8Name(const std::filesystem::path& path) {
    std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

}  // namespace support
