// The file probes: can a listed path be used as a file, and was a file written meanwhile?
#pragma once

#include <optional>
#include <string_view>

#include "io_error.h"
#include "platform/file_identity.h"

namespace support {

// True when the path opens as an existing file for reading: a regular file or the null device. A
// missing file, a directory, anything else that is no regular file (a terminal, a console, a serial
// line, a FIFO, a socket), an unreachable path or a file that may not be read give false. No file
// is left open and no failure stays pending. A failure that says nothing about the file (no free
// handle, a device error) ends the tool by FatalStop: the probe cannot tell, and calling the file
// missing would be wrong.
bool ProbeFile(std::string_view path, Here here = Here::current());
// True for the failure codes of an open that say the path names no usable file (the probe's false).
bool SaysTheFileIsUnusable(int code);

using platform::FileStamp;
// The identity, size and modification time of the file the path names (links followed), taken
// again after a program ran: the same stamp means that the program did not write the file. None
// when there is no such file; any other failure ends the tool by FatalStop, as in ProbeFile.
std::optional<FileStamp> ProbeStamp(std::string_view path, Here here = Here::current());

}  // namespace support
