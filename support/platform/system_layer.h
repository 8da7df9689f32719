// What each system layer (posix/, win32/) gives the common part of the platform code: the calls on
// paths that are already resolved, and the raw directory listings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_io.h"

namespace platform {

// How the system's names behave.
struct PathRules {
    // "C:" at the start of a path names a drive (otherwise such a path names no directory: code 3).
    bool drivesAreReal = false;
    // The file system itself matches names ignoring letter case, so no listing is needed for it.
    bool namesFoldCase = false;
};
const PathRules& SystemPathRules();

// Opens a resolved path (slashes as separators). A missing file gives 2, a missing directory on the
// way 3 (also when creating); a directory is refused with 5; read-only, anything but a regular file
// or the null device with 2 (see OpenFile).
int OpenResolved(const std::string& path, OpenMode mode, Handle& handle);
// The identity of the file a resolved path names: 0, 2 when it does not exist (its directory may),
// or the code of another failure.
int IdentityOfResolved(const std::string& path, FileIdentity& identity);
// The same with the file's size and modification time.
int StampOfResolved(const std::string& path, FileStamp& stamp);

// Whether something (a dangling symbolic link included) has this name: 0 with exists set, or the code
// of a failure that leaves it unknown (only a name that is not there, or whose directory is not, is
// known to be missing).
int PathExists(const std::string& path, bool& exists);

// What tells that a directory's list of names changed: its identity and its modification time.
struct DirectoryStamp {
    FileIdentity identity;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const DirectoryStamp&) const = default;
};
// The directory is a path ending in "/", or empty for the current directory. Gives 0, CodePathNotFound
// when no directory has that path, or the code of another failure.
int StampOfDirectory(const std::string& directory, DirectoryStamp& stamp);
// Every name of the directory but "." and ".."; 0, or the code of the failure to open or to read it.
int ListDirectory(const std::string& directory, std::vector<std::string>& names);

// The current directory's regular files that match the pattern (MatchesPattern), symbolic links
// followed, hidden ones left out; in the order the system lists them. Gives 0 or the failure's code:
// a name that cannot be looked at (other than one that leads to no file, a dangling link) fails the
// listing, as a failed read of the directory does, rather than passing for no file.
int ListMatchingFiles(std::string_view pattern, std::vector<std::string>& names);

}  // namespace platform
