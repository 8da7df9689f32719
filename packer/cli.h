// The apack command line: compress or decompress one file into another.
#pragma once

namespace apack {

// Exit statuses of the program.
inline constexpr int StatusOk = 0;
inline constexpr int StatusUsage = 1;
inline constexpr int StatusInputFailed = 2;
inline constexpr int StatusOutputFailed = 3;
inline constexpr int StatusBadStream = 4;

// Runs `apack <in> <out>`, `apack -d <in> <out>`, or `--help`/`--version` alone; returns the exit status.
int RunApack(int argc, const char* const* argv);

}  // namespace apack
