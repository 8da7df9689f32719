// The apack command line: compress or decompress one file into another.
#pragma once

namespace apack {

// Exit statuses of the program.
inline constexpr int StatusOk = 0;
inline constexpr int StatusUsage = 1;
inline constexpr int StatusInputFailed = 2;
inline constexpr int StatusOutputFailed = 3;
inline constexpr int StatusBadStream = 4;
inline constexpr int StatusInternal = 5;  // an internal failure: memory exhausted, or a stream that does not decode back

// Runs `apack [options] <in> <out>` ("-" for standard input or output), `-c`, `-t`, or `-h`/`--version`;
// returns the exit status. `closedHandles` tells which standard handles were closed at the start
// (StartOwnTool), since text sent to one of them is lost and fails the run.
int RunApack(int argc, const char* const* argv, unsigned closedHandles = 0);

}  // namespace apack
