// Whole-file reading and replacing, with the reason of any failure as text. The name "-" stands for
// standard input or standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace apack {

inline constexpr const char* StandardStreamName = "-";

struct FileResult {
    bool ok = true;
    std::string reason;  // why it failed, e.g. "No such file or directory"
};

// Reads the whole file, or standard input to its end; fails on more than `limit` bytes, which a regular
// file is refused for before it is read and standard input as soon as the limit is passed.
FileResult ReadWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes);

// Whether two names (neither of them "-") stand for one existing regular file: the same name, a link to
// it, another path to it, or another case of its name where the file system ignores case.
bool SameRegularFile(const std::string& first, const std::string& second);

// The permission bits of a regular file, for an output made from it; none for "-", a device or a pipe.
std::optional<std::filesystem::perms> PermissionsOf(const std::string& path);

// Writes the bytes to a new file beside `path` (a short name in its directory) and renames it over
// `path`, so the file is either the old one or complete; on failure, or when a signal ends the program
// while it is written, the new file is removed. A path naming a device or pipe is written in place, and
// "-" is standard output, written as it goes and flushed. A new or replaced file gets `permissions`
// (with write permission for its owner, so that the next run can replace it on every system), or
// without them those of the file it replaces.
FileResult ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::optional<std::filesystem::perms> permissions = std::nullopt);

}  // namespace apack
