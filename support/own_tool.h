// What a tool of our own (apack, vlxinfo, and any later one) shares with the system: its start, and
// the text it writes on its standard streams. The five DOS-era tools start through tool_frame.h.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/standard_handles.h"

namespace support {

using platform::ClosedBits;
using platform::IsTerminal;
using platform::StandardInputClosed;
using platform::StandardOutputClosed;
using platform::StandardStream;

struct OwnToolStart {
    std::vector<std::string> arguments;  // as UTF-8, the program's name first
    platform::MissingHandles missing;    // the standard handles it was started without
    // The words after the program's name.
    std::vector<std::string> Words() const;
    // The arguments as a driver that takes (argc, argv) wants them; they point into `arguments`.
    std::vector<const char*> Pointers() const;
};

// The start, before the tool opens any file: a closed standard handle is opened on the null device
// (so no file takes its place; the tool still learns that it was closed, and text meant for it is
// lost), the standard streams are made binary, a write to a pipe nobody reads fails instead of ending
// the process (these tools check every write and report a failed one themselves), and the argument
// words are taken as UTF-8 (on Windows from the wide command line, since argv holds only what the ANSI
// code page can).
OwnToolStart StartOwnTool(int argc, const char* const* argv);

// Writes text on a binary stream with each LF as the system's line end (CR LF on Windows), so data
// and text share the stream without a text mode. False when the stream refused a byte.
bool WriteText(std::FILE* stream, std::string_view text);

}  // namespace support
