// Which file on disk an open file or a name stands for, so that a tool can tell one file in two roles.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace platform {

// A file as the system knows it: device and inode on POSIX, volume serial and file index on Windows.
// A name that does not exist yet stands for the file that creating it would make: the identity of its
// directory and the name the system would give it (on Windows without trailing dots and spaces) with
// ASCII letters folded to upper case (creating it under any case of the name makes that one file);
// a dangling symbolic link stands for its target so. A name that reaches a file only once that
// exists (a Windows short name) cannot be seen ahead: a check against such names is repeated when
// the files it guards exist.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string newName;  // empty for an existing file
    auto operator<=>(const FileIdentity&) const = default;
};

// What tells that a file was written: its identity, its size and its modification time (the time in
// the system's own steps: nanoseconds on POSIX, 100 ns on Windows, 2 s on a FAT volume).
struct FileStamp {
    FileIdentity identity;
    std::int64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// Of an open file; false when the system cannot tell.
bool IdentityOfHandle(Handle handle, FileIdentity& identity);
// Of the file a path names once resolved case-blind, existing or yet to be created: 0; CodeFileNotFound
// when it can name none (its directory is missing, the path cannot exist) or the system cannot tell;
// or the code of a case-blind lookup on the way that failed (a failed read of a directory), which
// leaves unknown what the name stands for.
int IdentityOfPath(std::string_view path, FileIdentity& identity);
// Of the existing file a path names once resolved case-blind (links followed): 0, 2 or 3 when there
// is no such file, or the code of the failure.
int StampOfPath(std::string_view path, FileStamp& stamp);

}  // namespace platform
