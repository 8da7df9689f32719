// .ci/run's stage selection, seen through its dry run: each stage name takes that stage alone, several
// names take those in the given order, no name takes every stage in CI's order, and a name that is no
// stage fails with the list of stages before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Each stage with a command that only it runs.
const std::vector<std::pair<std::string, std::string>> Stages = {
    {"test-line", "cmake -S . -B build -DSUITE_TESTS=ON"},
    {"bench", "bench/compare.sh"},
    {"clone", "git clone"},
    {"sanitize", "-DSUITE_SANITIZE=address,undefined"},
    {"package", ".ci/package.sh"},
    {"fuzz", "bench/fuzz.sh 30"},
    {"windows", ".ci/windows.sh"},
};

RunResult CiRun(const std::string& words) {
    TempDir dir;
    return RunProgram("/bin/sh", {"-c", "bash '" SUITE_SOURCE_DIR "/.ci/run' " + words + " 2>&1"}, dir.Path());
}

// The stages the dry run printed, in its order; the output holds a stage's own command exactly when
// it printed that stage.
std::vector<std::string> StagesIn(const std::string& output) {
    std::vector<std::pair<std::size_t, std::string>> headers;
    for (const auto& [name, command] : Stages) {
        std::size_t at = output.find("== " + name + "\n");
        bool printed = at != std::string::npos;
        EXPECT_EQ(output.find(command) != std::string::npos, printed) << name << "\n" << output;
        if (printed) headers.emplace_back(at, name);
    }
    std::sort(headers.begin(), headers.end());
    std::vector<std::string> names;
    for (const auto& header : headers) names.push_back(header.second);
    return names;
}

TEST(CiRun, EachStageNameRunsThatStageAlone) {
    for (const auto& [name, command] : Stages) {
        SCOPED_TRACE(name);
        RunResult run = CiRun("--dry-run " + name);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(command), std::string::npos) << run.output;
        EXPECT_EQ(StagesIn(run.output), std::vector<std::string>{name}) << run.output;
    }
}

TEST(CiRun, SeveralNamesRunInTheirOrderAndNoNameRunsAll) {
    RunResult two = CiRun("--dry-run windows fuzz");
    EXPECT_EQ(two.status, 0) << two.output;
    EXPECT_EQ(StagesIn(two.output), (std::vector<std::string>{"windows", "fuzz"})) << two.output;

    RunResult all = CiRun("--dry-run");
    EXPECT_EQ(all.status, 0) << all.output;
    std::vector<std::string> every;
    for (const auto& stage : Stages) every.push_back(stage.first);
    EXPECT_EQ(StagesIn(all.output), every) << all.output;
}

TEST(CiRun, UnknownStageFailsWithTheListBeforeAnythingRuns) {
    for (const std::string words : {"--dry-run tests", "--dry-run fuzz nosuch", "--dry-run Fuzz"}) {
        SCOPED_TRACE(words);
        RunResult run = CiRun(words);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("the stages are: test-line bench clone sanitize package fuzz windows"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("== "), std::string::npos) << run.output;
    }
}

}  // namespace
