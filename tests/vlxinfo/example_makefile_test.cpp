// examples/Makefile run by GNU make on a copy of the example: from clean (the demo's bytes), below a
// path with a space, after a change of each input (exactly what depends on it is made again), after
// a file is removed with its list line, in parallel, and with a step made to fail (nothing left that
// make takes as up to date).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr time_t Old = 1000000000;
constexpr time_t New = Old + 100;

const std::vector<std::string> Targets = {
    "data/levels/carve.log", "data/levels/APACK.EXE", "out/LEVELS.TSR.d", "data/levels/LEVELS.TSR",
    "out/DATA.VLX.d",        "out/DATA.VLX",          "out/GAME.BIN",     "out/HEAD.BIN",
};
const std::vector<std::string> Products = {"data/levels/LEVELS.TSR", "out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"};

void SetTime(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

time_t TimeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

// A copy of the example with the programs beside it, as a user has it, in the directory place of a
// scratch directory.
class Example {
public:
    explicit Example(const std::string& place = ".") : top_(dir_ / place) {
        fs::create_directories(top_);
        fs::copy(SUITE_SOURCE_DIR "/examples", top_ + "/example", fs::copy_options::recursive);
        // Outputs of a run in the source tree are not part of the example.
        fs::remove_all(top_ + "/example/out");
        fs::remove_all(top_ + "/example/data/levels");
        fs::create_directory(top_ + "/tools");
        for (const char* tool : {"lvlcarve", "lvlmerge", "apack", "vlxbuild", "vlxinfo", "vlxpatch", "headcopy"}) {
            fs::copy_file(ToolPath(tool), top_ + "/tools/" + tool);
        }
    }
    std::string Path(const std::string& name = "") const { return top_ + "/example/" + name; }
    // The programs' directory from the top.
    std::string Tools() const { return top_ + "/tools"; }
    // make with the words, both streams in the output; tools is TOOLS as the command line gives it.
    RunResult Make(const std::string& words, const std::string& tools = "../tools") const {
        return RunProgram("/bin/sh", {"-c", "make 'TOOLS=" + tools + "' " + words + " 2>&1"}, Path());
    }
    // Every file of the example and the programs made old, so that what a run makes again shows.
    void AgeEverything() const {
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) SetTime(entry.path().string(), Old);
    }
    std::set<std::string> Remade() const {
        std::set<std::string> remade;
        for (const std::string& target : Targets) {
            if (TimeOf(Path(target)) != Old) remade.insert(target);
        }
        return remade;
    }
    std::map<std::string, std::string> Bytes() const {
        std::map<std::string, std::string> bytes;
        for (const std::string& product : Products) bytes[product] = ReadFileBytes(Path(product));
        return bytes;
    }

private:
    TempDir dir_;
    std::string top_;
};

bool HaveMake() { return RunProgram("/bin/sh", {"-c", "command -v make >/dev/null"}, "/").status == 0; }

std::map<std::string, std::string> DemoBytes() {
    TempDir demo;
    RunResult run = RunProgram("/bin/sh", {"-c", "\"$0\" \"$1\" out >/dev/null 2>&1", SUITE_SOURCE_DIR "/examples/demo.sh", SUITE_BIN_DIR},
                               demo.Path());
    EXPECT_EQ(run.status, 0);
    return {{"data/levels/LEVELS.TSR", demo.Read("out/levels/LEVELS.TSR")}, {"out/DATA.VLX", demo.Read("out/DATA.VLX")},
            {"out/GAME.BIN", demo.Read("out/GAME.BIN")}, {"out/HEAD.BIN", demo.Read("out/HEAD.BIN")}};
}

TEST(ExampleMakefile, BuildsTheDemoAndRemakesExactlyWhatDependsOnAChange) {
    if (!HaveMake()) GTEST_SKIP() << "GNU make is not installed (.ci/run installs it)";
    Example example;
    RunResult clean = example.Make("");
    ASSERT_EQ(clean.status, 0) << clean.output;
    const std::map<std::string, std::string> built = example.Bytes();
    EXPECT_EQ(built, DemoBytes());
    RunResult again = example.Make("-q all");
    EXPECT_EQ(again.status, 0) << again.output;

    const std::set<std::string> image = {"out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"};
    const std::set<std::string> levels = {"data/levels/LEVELS.TSR", "out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"};
    struct Case {
        std::string touched;
        std::set<std::string> remade;
    };
    const std::vector<Case> cases = {
        {"levels.txt",
         {"data/levels/carve.log", "data/levels/APACK.EXE", "out/LEVELS.TSR.d", "data/levels/LEVELS.TSR", "out/DATA.VLX",
          "out/GAME.BIN", "out/HEAD.BIN"}},
        {"data/levels/00000002.lev", levels},
        {"../tools/apack", {"data/levels/APACK.EXE", "data/levels/LEVELS.TSR", "out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"}},
        {"data/BUILD.LST", {"out/DATA.VLX.d", "out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"}},
        {"data/art/PALETTE.PAL", image},
        {"data/text/Intro.txt", image},
        {"GAME.BIN", {"out/GAME.BIN", "out/HEAD.BIN"}},
        {"out/GAME.BIN", {"out/GAME.BIN", "out/HEAD.BIN"}},
        // Files of similar names that nothing lists.
        {"data/art/PALETTE.PA", {}},
        {"data/levels/00000002.APK", {}},
        {"data/text/INTRO.TXT.bak", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.touched);
        if (!fs::exists(example.Path(row.touched))) WriteFileBytes(example.Path(row.touched), "unlisted");
        example.AgeEverything();
        SetTime(example.Path(row.touched), New);
        RunResult run = example.Make("");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(example.Remade(), row.remade) << run.output;
        EXPECT_EQ(example.Bytes(), built);
    }

    // A file removed with its list line: the image is made without it, never "No rule to make target".
    fs::remove(example.Path("data/text/CREDITS.TXT"));
    std::string list = ReadFileBytes(example.Path("data/BUILD.LST"));
    list.erase(list.find("text\\CREDITS.TXT\r\n"), 18);
    WriteFileBytes(example.Path("data/BUILD.LST"), list);
    RunResult removed = example.Make("");
    ASSERT_EQ(removed.status, 0) << removed.output;
    EXPECT_NE(example.Bytes()["out/DATA.VLX"], built.at("out/DATA.VLX"));
    EXPECT_EQ(ReadFileBytes(example.Path("out/DATA.VLX.d")).find("CREDITS"), std::string::npos);
    EXPECT_EQ(example.Make("-q all").status, 0);
}

TEST(ExampleMakefile, BuildsFromAPathWithSpaces) {
    if (!HaveMake()) GTEST_SKIP() << "GNU make is not installed (.ci/run installs it)";
    Example example("My Games");
    const std::map<std::string, std::string> demo = DemoBytes();
    // TOOLS relative to the example and absolute, each through the space.
    for (const std::string& tools : {std::string("../tools"), example.Tools()}) {
        SCOPED_TRACE(tools);
        RunResult clean = example.Make("", tools);
        ASSERT_EQ(clean.status, 0) << clean.output;
        EXPECT_EQ(example.Bytes(), demo);
        EXPECT_EQ(example.Make("-q all", tools).status, 0);
        // A program is a prerequisite through the space too.
        example.AgeEverything();
        SetTime(example.Tools() + "/vlxbuild", New);
        RunResult again = example.Make("", tools);
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(example.Remade(), (std::set<std::string>{"out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"})) << again.output;
        EXPECT_EQ(example.Make("clean", tools).status, 0);
    }
}

TEST(ExampleMakefile, InParallelMakesTheSameBytes) {
    if (!HaveMake()) GTEST_SKIP() << "GNU make is not installed (.ci/run installs it)";
    Example serial;
    ASSERT_EQ(serial.Make("").status, 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Example parallel;
        RunResult run = parallel.Make("-j8");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(parallel.Bytes(), serial.Bytes());
        EXPECT_EQ(parallel.Make("-q all").status, 0);
    }
}

TEST(ExampleMakefile, AFailedStepLeavesNothingThatMakeTakesAsUpToDate) {
    if (!HaveMake()) GTEST_SKIP() << "GNU make is not installed (.ci/run installs it)";
    struct Case {
        const char* what;
        std::string breakIt;   // a shell command run in the example
        std::string makeWith;  // run before make in the same shell
        std::string undo;
        std::vector<std::string> stale;  // targets make must not take as up to date afterwards
        std::vector<std::string> gone;   // targets the failed recipe had written: deleted
    };
    const std::vector<Case> cases = {
        {"a listed file missing (vlxbuild ends with 0)", "mv data/art/TILES.CHR TILES.KEEP", "",
         "mv TILES.KEEP data/art/TILES.CHR", {"out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"}, {"out/DATA.VLX"}},
        {"a list line with \"/\"", "printf 'art/TILES.CHR\\r\\n' >> data/BUILD.LST",
         "", "sed -i '$d' data/BUILD.LST", {"out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"}, {}},
        {"vlxpatch cut off by the file size limit", "touch GAME.BIN", "trap '' XFSZ; ulimit -f 30;", "",
         {"out/GAME.BIN", "out/HEAD.BIN"}, {"out/GAME.BIN"}},
        {"a level that is too big", "printf '; Tall\\r\\n' >> levels.txt; for i in $(seq 20); do printf '#  #\\r\\n' >> levels.txt; done",
         "", "cp ../levels.txt.kept levels.txt",
         {"data/levels/carve.log", "data/levels/LEVELS.TSR", "out/DATA.VLX", "out/GAME.BIN", "out/HEAD.BIN"},
         {"data/levels/carve.log"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Example example;
        ASSERT_EQ(example.Make("").status, 0);
        const std::map<std::string, std::string> built = example.Bytes();
        fs::copy_file(example.Path("levels.txt"), example.Path("../levels.txt.kept"));
        ASSERT_EQ(RunProgram("/bin/sh", {"-c", row.breakIt}, example.Path()).status, 0);
        RunResult failed = RunProgram("/bin/sh", {"-c", row.makeWith + " make TOOLS=../tools 2>&1"}, example.Path());
        EXPECT_NE(failed.status, 0) << failed.output;
        for (const std::string& target : row.gone) EXPECT_FALSE(fs::exists(example.Path(target))) << target;
        for (const std::string& target : row.stale) {
            EXPECT_NE(example.Make("-q " + target).status, 0) << target << " is taken as up to date";
        }
        if (!row.undo.empty()) {
            ASSERT_EQ(RunProgram("/bin/sh", {"-c", row.undo}, example.Path()).status, 0);
        }
        RunResult mended = example.Make("");
        ASSERT_EQ(mended.status, 0) << mended.output;
        EXPECT_EQ(example.Bytes(), built);
    }
}

}  // namespace
