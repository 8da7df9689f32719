// The check that a tool ended by its fatal report.
#pragma once

#include <string>
#include <vector>

#include "tool_runner.h"

// The run printed the lines, then "Runtime error <ccc> at <xxxx>:<yyyy>." and ended with the code.
void ExpectFatalStop(const RunResult& run, const std::vector<std::string>& lines, int code);
// The run began with the lines and ended with the report of the code (a run of unknown length).
void ExpectFatalStopAfterPrefix(const RunResult& run, const std::vector<std::string>& lines, int code);
