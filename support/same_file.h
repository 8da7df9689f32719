// One file in two roles: the identity of open files and of names, resolved as the file operations
// resolve them, so that a tool never writes over a file it reads or has just written.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "io_error.h"
#include "platform/file_identity.h"
#include "platform/file_io.h"

namespace support {

struct BinaryFile;
struct TextFile;

using platform::FileIdentity;

// Of an open file; none when it is closed or the system cannot tell.
std::optional<FileIdentity> IdentityOf(const BinaryFile& file);
std::optional<FileIdentity> IdentityOf(const TextFile& file);
// Of the file a name stands for, resolved case-blind: the existing file, or the one that creating
// the name would make (through a dangling link, its target; on Windows, without trailing dots and
// spaces); none when the name can stand for no file. A name that reaches a file only once that
// exists (a Windows short name) is a new name until then: a guard checks again before it writes.
// A case-blind lookup that fails (a failed read of a directory) leaves the guard unable to tell, and
// ends the tool by FatalStop, reported at the caller's line.
std::optional<FileIdentity> IdentityOf(std::string_view name, Here here = Here::current());

// True when both are known and are one file.
bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b);

// Says whether an existing file that a name to be created reaches must stay as it is.
using KeepRule = std::function<bool(const FileIdentity&)>;

// The outcome of OpenToReplaceUnless.
struct ReplaceOpen {
    bool kept = false;  // the file must stay: nothing is open and nothing was changed
    int code = 0;       // the failure of the open or of emptying the file (nothing is open then)
    platform::Handle handle;
    bool isCharacterDevice = false;
};

// Opens the file that creating the name would create or truncate, and empties it, unless keep says
// it must stay. keep is asked about an existing regular file by the handle the open gave, before a
// byte of it is lost, so a name made meanwhile cannot slip by; about a name that does not open for
// writing (a read-only file), by the file the name stands for. A device is written, never kept: no
// byte of it is lost.
ReplaceOpen OpenToReplaceUnless(std::string_view name, const KeepRule& keep);

}  // namespace support
