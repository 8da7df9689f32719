// Whole-file reading and replacing, with the reason of any failure as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace apack {

struct FileResult {
    bool ok = true;
    std::string reason;  // why it failed, e.g. "No such file or directory"
};

// Reads the whole file; fails on files larger than `limit` bytes.
FileResult ReadWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes);

// Writes the bytes to a new file beside `path` and renames it over `path`, so the file is either the old
// one or complete; on failure the new file is removed. A path naming a device or pipe is written in place.
FileResult ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace apack
