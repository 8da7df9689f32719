// Opening a file that is to be replaced without truncating it first, so that the caller can see
// which file the name reached before a byte of it is lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/file_io.h"

namespace platform {

// What one look at the opened handle tells.
struct OpenedFile {
    // None for a file the open made (it is no file the caller has open) and for a device the system
    // gives no identity.
    std::optional<FileIdentity> identity;
    std::int64_t size = 0;
    // Only a regular file with bytes in it has anything to truncate.
    bool isRegular = false;
    bool isCharacterDevice = false;
};

// Opens the case-blind match of path for writing, creating it when missing, as OpenFile creates,
// but leaves its bytes as they are. Gives 0 or the code the creating open would give. The match
// is found as ResolveOwnPath finds it: the caller is the only writer of the directory.
int OpenForRewrite(std::string_view path, Handle& handle, OpenedFile& opened);
// Empties the file OpenForRewrite opened, as creating it would have; a device is left alone.
int EmptyOpenedFile(Handle handle, const OpenedFile& opened);

// The system layer's part: the same on a path that is already resolved.
int OpenResolvedForRewrite(const std::string& path, Handle& handle, OpenedFile& opened);

}  // namespace platform
