// The file probe: can a listed path be used as a file?
#pragma once

#include <string_view>

// True when the path opens as an existing file for reading; a missing file, a directory or an
// unreachable path give false. No file is left open and no failure stays pending.
bool ProbeFile(std::string_view path);
