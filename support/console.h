// Console lines on standard output: built from pieces, ended with CR LF, and checked when ended.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "io_error.h"
#include "text_file.h"

namespace support {

TextFile& StandardOutput();
TextFile& StandardInput();

void ConsoleText(std::string_view text);
// Ends the line with CR LF; a failure to write it ends the tool by FatalStop.
void ConsoleEndLine(Here here = Here::current());
// Writes the pieces as one console line, checked.
void ConsoleLine(std::initializer_list<std::string_view> pieces, Here here = Here::current());

}  // namespace support
