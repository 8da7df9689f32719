// ExpectFatalStop.
#include "fatal_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

// Both checks compare exact bytes, CR LF included. The one for runs of unknown length cuts the
// output down to its last line and hands that to the exact check.
void ExpectFatalStop(const RunResult& run, const std::vector<std::string>& lines, int code) {
    EXPECT_EQ(run.status, code);
    std::string before = CrLf(lines);
    ASSERT_EQ(run.output.substr(0, before.size()), before) << run.output;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", code);
    std::regex report("Runtime error " + std::string(digits) + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    EXPECT_TRUE(std::regex_match(run.output.substr(before.size()), report)) << run.output;
}

void ExpectFatalStopAfterPrefix(const RunResult& run, const std::vector<std::string>& lines, int code) {
    std::string before = CrLf(lines);
    ASSERT_EQ(run.output.substr(0, before.size()), before) << run.output.substr(0, 1000);
    // Starts before the closing CR LF to find the one ending the previous line: in "ab\r\nR\r\n"
    // (7 bytes) the search starts at 4 and gives 2.
    std::size_t last = run.output.rfind("\r\n", run.output.size() >= 2 ? run.output.size() - 3 : 0);
    ASSERT_NE(last, std::string::npos);
    ASSERT_GE(last + 2, before.size()) << "no report after the lines";
    RunResult end = run;
    end.output = run.output.substr(last + 2);
    ExpectFatalStop(end, {}, code);
}
