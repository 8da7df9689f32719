// The files vlxinfo writes: new files that take no existing name, and an output that may exist.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vlxinfo {

// Creates a new regular file and writes it: never through a link, never over an existing file (nor,
// on Windows, over one the system reaches by another spelling, nor a device), unless replace is set:
// then an existing name that is no directory is removed first, a link itself and not what it names.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    bool Create(const std::string& path, bool replace);
    bool Write(std::span<const std::uint8_t> bytes);
    bool Close();
    const std::string& Failure() const { return failure_; }

private:
    std::FILE* file_ = nullptr;
    std::string failure_;
};

// An output that may exist already, written so that no other file is lost: a regular file is
// replaced whole by a new file of a fresh name in its directory, renamed over it once complete, so
// a failed run leaves it as it was; a FIFO, a character device (/dev/null, NUL on Windows) and a
// symbolic link to a file or stream (/dev/stdout) are written in place and stay what they are; a
// directory, a block device or a socket is refused. Nothing but its own new file is ever removed.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    bool Open(const std::string& target);
    bool Write(std::string_view text);
    // Closes, and renames the new file over the target.
    bool Commit();
    const std::string& Failure() const { return failure_; }

private:
    void Discard();

    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when written in place
    bool keepPermissions_ = false;
    std::filesystem::perms permissions_ = std::filesystem::perms::none;
    std::string failure_;
};

}  // namespace vlxinfo
