// Runs every row of the failure matrix: status, console, the files the run may change, and every
// other file byte for byte as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "fatal_report.h"
#include "matrix.h"

namespace {

// Keys are paths relative to dir, values whole contents, so two snapshots can be compared name by
// name. is_regular_file follows links, hence the extra is_symlink test: a link to a file is left
// out. FIFOs, sockets and devices are not opened, as reading one could block.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[std::filesystem::relative(entry.path(), dir.Path()).string()] = ReadFileBytes(entry.path().string());
        }
    }
    return files;
}

class FailureMatrix : public testing::TestWithParam<FailureRow> {};

TEST_P(FailureMatrix, EndsAsTheFailureModelSays) {
    const FailureRow& row = GetParam();
    TempDir dir;
    if (row.setup) {
        // A failed ASSERT in the setup returns only from the setup; the macro stops the test here
        // as well, before the tool runs on half-made inputs.
        ASSERT_NO_FATAL_FAILURE(row.setup(dir));
    }
    RunOptions options;
    if (row.options) row.options(dir, options);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime opens pipes of its own to check memory, so it fails first.
    if (options.openFilesLimit >= 0) GTEST_SKIP() << "a limit on file handles is tested without sanitizers";
    if (options.addressSpaceLimit >= 0) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space";
#endif
    // Taken after setup and options have both run, so that files made by either count as inputs.
    std::map<std::string, std::string> before = Snapshot(dir);

    RunResult run;
    if (row.injected.empty()) {
        run = RunTool(row.tool, row.words, dir.Path(), options);
    } else {
        if (Strace().empty()) GTEST_SKIP() << "strace is not installed or may not trace here: no failure can be injected";
        // The trace goes to /dev/null to keep it out of the output compared below. The injection
        // words must stand before the tool's path, because strace takes the words after the
        // program as that program's own.
        std::vector<std::string> words = {"-o", "/dev/null"};
        words.insert(words.end(), row.injected.begin(), row.injected.end());
        words.push_back(ToolPath(row.tool));
        words.insert(words.end(), row.words.begin(), row.words.end());
        run = RunProgram(Strace(), words, dir.Path(), options);
    }
    if (!options.readOnlyDir.empty() && run.status == NoReadOnlyMountStatus) {
        GTEST_SKIP() << "no private mount namespace here, so no read-only file system can be made";
    }
    if (!run.leaseRefused.empty()) GTEST_SKIP() << run.leaseRefused << ", so no open can be made to wait";

    EXPECT_EQ(run.signal, 0) << "the tool was killed by a signal";
    // The case with both flags is tested first; the plain fatal branch would otherwise take it.
    if (row.fatal && row.outputPrefix) {
        ExpectFatalStopAfterPrefix(run, row.lines, row.status);
    } else if (row.fatal) {
        ExpectFatalStop(run, row.lines, row.status);
    } else if (row.outputCut) {
        EXPECT_EQ(run.status, row.status);
        std::string complete = CrLf(row.lines);
        // An empty string is a prefix of every text, so starts_with alone would pass a run that
        // wrote nothing.
        EXPECT_FALSE(run.output.empty());
        EXPECT_TRUE(complete.starts_with(run.output)) << "the output is no prefix of the complete run's";
    } else if (row.outputPrefix) {
        EXPECT_EQ(run.status, row.status);
        std::string expected = CrLf(row.lines);
        // substr stops at the end of a shorter output, so missing text shows up as a difference,
        // not an exception.
        EXPECT_EQ(run.output.substr(0, expected.size()), expected);
        EXPECT_EQ(run.output.find("Runtime error"), std::string::npos) << run.output;
    } else {
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, CrLf(row.lines));
    }

    std::map<std::string, std::string> after = Snapshot(dir);
    for (const auto& [name, bytes] : before) {
        // A listed output may change or disappear without failing here; what must hold for it is
        // left to the row's check.
        if (row.outputs.contains(name)) continue;
        SCOPED_TRACE("input " + name);
        // Fatal, because at() on the next line throws for a name that is gone.
        ASSERT_TRUE(after.contains(name)) << "an input file vanished";
        EXPECT_TRUE(after.at(name) == bytes) << "an input file changed";
    }
    for (const auto& [name, bytes] : after) {
        EXPECT_TRUE(before.contains(name) || row.outputs.contains(name)) << "unexpected new file " << name;
    }
    if (row.check) {
        ASSERT_NO_FATAL_FAILURE(row.check(dir));
    }
}

std::vector<FailureRow> AllRows() {
    std::vector<FailureRow> rows = ImageToolRows();
    for (std::vector<FailureRow> more : {LevelToolRows(), ConsoleRows()}) rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// gtest accepts only unique names of letters, digits and underscores here, so the rows' names must
// keep to that.
INSTANTIATE_TEST_SUITE_P(Rows, FailureMatrix, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<FailureRow>& test) { return test.param.name; });

}  // namespace
