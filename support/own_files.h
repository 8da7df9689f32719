// The files of the tools of our own (apack, vlxinfo): an input, an output replaced only once it is
// whole, a new file, and the test that keeps an output off an input. Every failure comes with the
// system's words for it ("No such file or directory") for the tool's one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "same_file.h"

namespace support {

// The operand that names standard input or standard output.
inline constexpr std::string_view StandardStreamName = "-";

// The system's words for an error number; for 0 (a failure the system gave no number), EIO's.
std::string ReasonText(int error);

// An input: a regular file, opened with its size taken at the open, or "-", standard input. The
// rule is the one the five tools' inputs follow: only a regular file or the null device (an empty
// file) is opened; a directory, a FIFO, a terminal, a socket or another device (COM1, AUX, LPT1.TXT
// on Windows) is refused, by its name before it is opened.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool Open(const std::string& path);
    bool IsStandardInput() const { return standardInput_; }
    // The size at the open; -1 for standard input, which may be a stream.
    std::int64_t SizeAtOpen() const { return size_; }
    // Reads up to count bytes; fewer only at the end. False (with Failure set) when the read fails.
    bool Read(void* buffer, std::size_t count, std::size_t& got);
    // The file the input is, for the test that no output replaces it (standard input's too).
    std::optional<FileIdentity> Identity() const;
    // Hands the open file over to the caller as a stream, which it closes; standard input is stdin.
    std::FILE* Release();
    const std::string& Failure() const { return failure_; }

private:
    platform::Handle handle_;
    bool standardInput_ = false;
    std::int64_t size_ = -1;
    std::string failure_;
};

// Reads an input whole. A file of more than `limit` bytes is refused before it is read, and one that
// ends elsewhere than at the size it had at the open changed while it was read and is refused too
// (what was read is no version of it); standard input is read to its end and refused as soon as it
// passes the limit.
bool ReadWholeInput(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes, std::string& failure);

// Writes the bytes on standard output and flushes them; false (with the reason) on a refused byte.
bool WriteStandardOutput(std::span<const std::uint8_t> bytes, std::string& failure);

// True when both names stand for one existing regular file: the same name, a link to it, another
// path to it, or another spelling the file system takes for it (letter case, short names).
bool SameRegularFile(const std::string& first, const std::string& second);
// True when the output name stands for an existing regular file that is the input (an open input's
// identity, standard input's included): replacing it would destroy what is read.
bool IsTheInput(const std::string& output, const std::optional<FileIdentity>& input);

// The permission bits of a regular file, for an output made from it; none for anything else.
std::optional<std::filesystem::perms> PermissionsOf(const std::string& path);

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

// An output that may exist already, written so that no other file is lost. A regular file, or a
// symbolic link to one, is replaced beside the file itself (the link's target, the link kept): by a
// new file of a fresh name that only the owner can open while it is written, given its lasting
// permissions on the open file and renamed over the target once complete, so a failed or interrupted
// run leaves the target as it was and nobody reads a private output half written. A missing name, or a
// link that names nothing, is made the same way under the name itself (never where a dangling link
// points). A FIFO or a character device (/dev/null, NUL on Windows) is written in place and stays what
// it is; a directory, a block device or a socket is refused before anything is written. Nothing but
// its own new file is ever removed. With Existing::Keep an existing name that is not a FIFO or a
// character device (a regular file, a link, a dangling one too) is refused at the open, and the
// new file is put in place only where nothing has taken the name meanwhile.
enum class Existing { Replace, Keep };
// Whether Existing::Keep refuses this output name: something has it that is not written in place.
bool KeptName(const std::string& target);
class ReplacedFile {
public:
    // The new file is named ".TOOL-" and eight hexadecimal digits.
    explicit ReplacedFile(std::string_view tool) : tool_(tool) {}
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    // `mode` is the permissions the file gets; without one a replaced file keeps its own and a new
    // one gets those of any new file.
    bool Open(const std::string& target, std::optional<std::filesystem::perms> mode = std::nullopt,
              Existing existing = Existing::Replace);
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text);
    // Closes, and renames the new file over the target.
    bool Commit();
    const std::string& Failure() const { return failure_; }
    // The failure was an existing name that Existing::Keep keeps.
    bool Kept() const { return kept_; }

private:
    void Discard();
    bool Refuse();

    std::string tool_;
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when written in place
    std::optional<std::filesystem::perms> mode_;
    Existing existing_ = Existing::Replace;
    bool kept_ = false;
    std::string failure_;
};

}  // namespace support
