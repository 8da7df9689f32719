// One file in two roles: the identity of open files and of names, resolved as the file operations
// resolve them, so that a tool never writes over a file it reads or has just written.
#pragma once

#include <optional>
#include <string_view>

#include "io_error.h"
#include "platform/file_identity.h"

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

}  // namespace support
