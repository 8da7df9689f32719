// The vlxinfo command line: list, map, extract, check, deps, levels, cat and diff.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vlxinfo {

inline constexpr int StatusOk = 0;
inline constexpr int StatusProblems = 1;  // a check found problems, a level or byte could not be read, or diff found differences
inline constexpr int StatusFailed = 2;    // usage, or an input that cannot be read, or an output not written

// Runs the command given by the words after the program name, with results on out and errors on err;
// outClosed tells that standard output, out, was closed when the tool started.
int RunVlxInfo(const std::vector<std::string>& words, std::FILE* out, std::FILE* err, bool outClosed = false);

}  // namespace vlxinfo
