// ExpectFatalStop.
#include "fatal_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

void ExpectFatalStop(const RunResult& run, const std::vector<std::string>& lines, int code) {
    EXPECT_EQ(run.status, code);
    std::string before = CrLf(lines);
    ASSERT_EQ(run.output.substr(0, before.size()), before) << run.output;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", code);
    std::regex report("Runtime error " + std::string(digits) + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    EXPECT_TRUE(std::regex_match(run.output.substr(before.size()), report)) << run.output;
}
