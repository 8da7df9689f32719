// The deps rule as GNU make and ninja read it: hostile names either rebuild exactly what they should
// or are refused with no rule written; the lines resolved where vlxbuild runs; the rule of a joined
// level file; the rule file written whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "stored_names.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

using namespace std::string_literals;

namespace {

using namespace vlxinfo_test;
using vlxinfo::ShownName;

// The program's path when it is installed, or empty.
std::string Installed(const std::string& name) {
    RunResult found = RunProgram("/bin/sh", {"-c", "command -v " + name}, "/");
    std::string path = found.output.substr(0, found.output.find('\n'));
    return found.status == 0 && !path.empty() ? path : std::string();
}

void SetTime(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs a shell command line in dir, both streams in the output.
RunResult Shell(const std::string& line, const std::string& dir) { return RunProgram("/bin/sh", {"-c", line + " 2>&1"}, dir); }

constexpr time_t Old = 1000000;
constexpr time_t Built = 2000000;
constexpr time_t New = 3000000;

struct Builder {
    const char* name;
    std::string files;   // its build file
    std::string upToDate;  // the command that ends with 0 when OUT is up to date
};

// make -q ends with 1 when the target must be made; ninja -n says "no work to do".
std::vector<Builder> Builders(const std::string& make, const std::string& ninja) {
    std::vector<Builder> builders;
    if (!make.empty()) builders.push_back({"make", "OUT:\n\ttouch OUT\ninclude OUT.d\n", make + " -q OUT"});
    if (!ninja.empty()) {
        builders.push_back({"ninja", "rule stamp\n  command = touch OUT\n  depfile = OUT.d\nbuild OUT: stamp\n",
                            ninja + " -n OUT | grep -q 'no work to do'"});
    }
    return builders;
}

// The rule of a list of one line, written with the extra words, read by each builder: the listed file
// makes OUT out of date, none of the similar ones does, and no command but the recipe runs.
void ExpectOnlyTheListedFileRebuilds(const std::string& line, const std::vector<std::string>& similar, const std::string& directory,
                                     const std::vector<std::string>& extra, const std::vector<Builder>& builders) {
    SCOPED_TRACE(ShownName(line) + " in " + directory);
    TempDir dir;
    std::string base = directory.empty() ? "" : directory + "/";
    std::filesystem::create_directories(dir / (base.empty() ? "." : base));
    dir.Write(base + "BUILD.LST", line + "\r\n");
    dir.Write(base + line, "listed");
    for (const std::string& other : similar) {
        std::filesystem::create_directories(std::filesystem::path(dir / other).parent_path());
        dir.Write(other, "unlisted");
    }
    std::vector<std::string> words = {"deps", "BUILD.LST", "OUT", "-o", "OUT.d"};
    if (!directory.empty()) words.insert(words.end(), {"-C", directory});
    words.insert(words.end(), extra.begin(), extra.end());
    RunResult deps = RunTool("vlxinfo", words, dir.Path());
    ASSERT_EQ(deps.status, 0) << deps.output;
    for (const Builder& builder : builders) {
        SCOPED_TRACE(builder.name);
        dir.Write(builder.name == "make"s ? "Makefile" : "build.ninja", builder.files);
        RunResult built = Shell(builder.name + " OUT"s, dir.Path());
        ASSERT_EQ(built.status, 0) << built.output << dir.Read("OUT.d");
        EXPECT_FALSE(dir.Has("PWNED"));
        SetTime(dir / "OUT", Built);
        SetTime(dir / base + "BUILD.LST", Old);
        SetTime(dir / base + line, Old);
        for (const std::string& other : similar) SetTime(dir / other, New);
        EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 0) << "an unlisted file made OUT out of date";
        SetTime(dir / base + line, New);
        EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 1) << "the listed file did not make OUT out of date";
        std::filesystem::remove(dir / "OUT");
        std::filesystem::remove(dir / ".ninja_log");
    }
}

// What vlxinfo deps with these words prints on both streams, from dir.
RunResult DepsRun(const std::vector<std::string>& words, const std::string& dir) {
    std::string line = "\"$0\"";
    for (std::size_t i = 0; i < words.size(); ++i) line += " \"$" + std::to_string(i + 1) + "\"";
    std::vector<std::string> shellWords = {"-c", line + " 2>&1", ToolPath("vlxinfo")};
    shellWords.insert(shellWords.end(), words.begin(), words.end());
    return RunProgram("/bin/sh", shellWords, dir);
}

TEST(VlxInfoDepsRules, HostileNamesRebuildUnderMakeAndNinjaOrAreRefused) {
    std::string make = Installed("make");
    std::string ninja = Installed("ninja");
    if (make.empty() || ninja.empty()) GTEST_SKIP() << "GNU make or ninja is not installed (.ci/run installs both)";
    struct Case {
        std::string line;                  // the list line
        std::vector<std::string> similar;  // unlisted files that neither may take for it
        std::string directory;             // -C: where vlxbuild runs (made)
    };
    // Names both read back as written, with the files they must not confuse them with.
    const std::vector<Case> readable = {
        {"plain.bin", {"plain.bi"}, ""},
        {"with space.bin", {"with", "space.bin"}, ""},
        {" lead.bin", {"lead.bin"}, ""},
        {"co:lon.bin", {"co", "lon.bin"}, ""},
        {":start", {"start"}, ""},
        {"ab::c", {"ab", "c"}, ""},
        {"-dash", {"dash"}, ""},
        {"cost$x", {"cost", "x"}, ""},
        {"$HOME", {"HOME", "OME"}, ""},
        {"hash#x", {"hash"}, ""},
        {"#start", {"start"}, ""},
        {"caf\xc3\xa9.bin", {"caf"}, ""},
        {"x!y,{a,b}@+~-", {"a", "b"}, ""},
        {"x[y", {"x"}, ""},
        {"(y)z", {"y", "z"}, ""},
        {"A.BIN", {"b/A.BIN", "c/A.BIN", " c/A.BIN", "A.BIN"}, "b\\ c"},
        {"A.BIN", {"d/A.BIN", "A.BIN"}, "d\\"},
    };
    for (const Case& row : readable) ExpectOnlyTheListedFileRebuilds(row.line, row.similar, row.directory, {}, Builders(make, ninja));

    // Names one of them reads as something else: refused, named as the terminal shows them, and no
    // rule written. A backslash reaches the rule from -C or the target (in a line it separates).
    struct Refused {
        std::string line;
        std::string directory;
        std::string target = "OUT";
        std::string shown;  // the name refused
    };
    std::vector<Refused> refused;
    for (const std::string& line :
         {"x;id>PWNED"s, "a|b"s, "*"s, "?"s, "star*.bin"s, "[ab]"s, "%"s, "pc%.bin"s, "a=b"s, "tab\there"s, "x\"y"s, "x'y"s,
          "a&b"s, "a<b"s, "a^b"s, "a`b"s, "~x"s, "~root"s, "lib(member)"s, "(y)"s, ".IGNORE"s, "./.POSIX"s, "trailing "s, "end:"s,
          "\x1b[2J"s, "nul\0byte"s, "del\x7f"s}) {
        // make drops a leading "./" as the rule is written without it.
        refused.push_back({line, "", "OUT", line.starts_with("./") ? line.substr(2) : line});
    }
    refused.push_back({"A.BIN", "h\\#", "OUT", "h\\#/A.BIN"});
    refused.push_back({"A.BIN", "c\\:", "OUT", "c\\:/A.BIN"});
    refused.push_back({"A.BIN", "t\\\t", "OUT", "t\\\t/A.BIN"});
    refused.push_back({"A.BIN", "", "OUT\\", "OUT\\"});
    for (const Refused& row : refused) {
        SCOPED_TRACE(ShownName(row.shown));
        TempDir dir;
        std::string base = row.directory.empty() ? "" : row.directory + "/";
        if (!base.empty()) std::filesystem::create_directory(dir / row.directory);
        dir.Write(base + "BUILD.LST", "SAFE.BIN\r\n" + row.line + "\r\n");
        // The file the line names is there, so nothing but the name can be the reason.
        bool named = row.directory.empty() && row.target == "OUT" && row.line.find('\0') == std::string::npos;
        if (named) dir.Write(row.line.starts_with("./") ? row.line.substr(2) : row.line, "x");
        dir.Write("OUT.d", "old rule\n");
        std::vector<std::string> words = {"deps", "BUILD.LST", row.target, "-o", "OUT.d"};
        if (!row.directory.empty()) words.insert(words.end(), {"-C", row.directory});
        RunResult run = DepsRun(words, dir.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(dir.Read("OUT.d"), "old rule\n");
        // Every name that cannot be written is named (with -C, the list's own path too), then the end.
        std::vector<std::string> lines = Lines(run.output);
        ASSERT_GE(lines.size(), 2u) << run.output;
        std::string refusal = ": cannot be written in a rule that make and ninja read as written: it ";
        EXPECT_NE(std::find_if(lines.begin(), lines.end() - 1,
                               [&](const std::string& text) { return text.starts_with("vlxinfo: " + ShownName(row.shown) + refusal); }),
                  lines.end() - 1)
            << run.output;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find(refusal), std::string::npos) << lines[i];
        EXPECT_EQ(lines.back(), "vlxinfo: " + ShownName(row.target) + ": no rule written");
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
        // Nothing else written: no temporary left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2 + named);
    }
}

// deps --for make or --for ninja: names only that reader can hold are written for it, read by it
// as the listed file alone, and still refused in the rule both read; what it cannot read is refused.
TEST(VlxInfoDepsRules, ARuleForOneReaderHoldsNamesOnlyItReads) {
    std::string make = Installed("make");
    std::string ninja = Installed("ninja");
    if (make.empty() || ninja.empty()) GTEST_SKIP() << "GNU make or ninja is not installed (.ci/run installs both)";
    std::vector<Builder> builders = Builders(make, ninja);
    struct Case {
        std::string reader;
        std::string line;
        std::vector<std::string> similar;
    };
    const Case readable[] = {
        {"make", "it's.txt", {"it", "s.txt"}},
        {"make", "a&b.chr", {"a", "b.chr"}},
        {"make", "tiles [old].chr", {"tiles o.chr", "tiles d.chr", "tiles"}},
        {"make", "x*y", {"xy", "xay"}},
        {"make", "a?b", {"axb"}},
        {"make", "q\"<>^`", {"q"}},
        {"ninja", "a=b", {"a", "b"}},
        {"ninja", "pc%.bin", {"pc.bin"}},
        {"ninja", "[ab]", {"a", "b"}},
        {"ninja", "~root", {}},
        {"ninja", "lib(member)", {"lib"}},
        {"ninja", ".IGNORE", {}},
        {"ninja", "trailing ", {"trailing"}},
    };
    for (const Case& row : readable) {
        SCOPED_TRACE(row.reader);
        std::vector<Builder> one;
        std::ranges::copy_if(builders, std::back_inserter(one), [&](const Builder& b) { return b.name == row.reader; });
        ExpectOnlyTheListedFileRebuilds(row.line, row.similar, "", {"--for", row.reader}, one);
        TempDir dir;
        dir.Write("BUILD.LST", row.line + "\r\n");
        RunResult both = DepsRun({"deps", "BUILD.LST", "OUT"}, dir.Path());
        EXPECT_EQ(both.status, 2) << both.output;
        EXPECT_NE(both.output.find("cannot be written in a rule that make and ninja read as written"), std::string::npos);
    }
    // make's wildcard characters get a backslash.
    TempDir empty;
    empty.Write("BUILD.LST", "");
    EXPECT_EQ(DepsRun({"deps", "BUILD.LST", "tiles [old]*.chr", "--for", "make"}, empty.Path()).output,
              "tiles\\ \\[old]\\*.chr: BUILD.LST\n");

    struct Refused {
        std::string reader;
        std::string line;
        std::string reason;
    };
    const Refused refused[] = {
        {"make", "a|b", "holds \"|\", which make takes as the start of order-only prerequisites"},
        {"make", "a&", "ends with \"&\", which make takes as grouped targets before \":\""},
        {"make", "a=b", "holds \"=\", which turns a make rule into a variable assignment"},
        {"make", "tab\there", "holds a tab, which make takes as a space between names"},
        {"ninja", "it's.txt", "holds \"'\", at which ninja ends a name in a dependency file"},
        {"ninja", "a;b", "holds \";\", at which ninja ends a name in a dependency file"},
        {"ninja", "end:", "ends with \":\", which ninja reads as the end of a target, escaped or not"},
    };
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.reader + " " + ShownName(row.line));
        TempDir dir;
        dir.Write("BUILD.LST", row.line + "\r\n");
        RunResult run = DepsRun({"deps", "BUILD.LST", "OUT", "--for", row.reader}, dir.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "vlxinfo: " + ShownName(row.line) + ": cannot be written in a rule that " + row.reader +
                                  " reads as written: it " + row.reason + "\nvlxinfo: OUT: no rule written\n");
    }
    RunResult unknown = DepsRun({"deps", "BUILD.LST", "OUT", "--for", "scons"}, "/");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.output.starts_with("vlxinfo: 'scons' is not a reader for --for (make or ninja)\n")) << unknown.output;
}

// Names from make's directory in their shortest form, so that a rule written for a file another
// rule builds, above the list's directory or beside it, is the one make and ninja take for it; a
// ".." after a symbolic link stays, and is said.
TEST(VlxInfoDepsRules, NamesAreTheShortestFromMakesDirectory) {
    std::string make = Installed("make");
    std::string ninja = Installed("ninja");
    if (make.empty() || ninja.empty()) GTEST_SKIP() << "GNU make or ninja is not installed (.ci/run installs both)";
    TempDir dir;
    std::filesystem::create_directories(dir / "assets/art");
    dir.Write("assets/BUILD.LST", "..\\build\\levels\\LEVELS.TSR\r\n..\\gen\\TILES.CHR\r\n.\\art\\..\\PAL.BIN\r\n"
                                  "..\\assets\\\\A.BIN\r\n");
    dir.Write("assets/PAL.BIN", "p");
    dir.Write("assets/A.BIN", "a");
    RunResult deps = DepsRun({"deps", "-C", "assets", "BUILD.LST", "OUT", "-o", "OUT.d"}, dir.Path());
    ASSERT_EQ(deps.status, 0) << deps.output;
    EXPECT_EQ(deps.output, "");
    EXPECT_EQ(dir.Read("OUT.d"), "OUT: assets/BUILD.LST \\\n  build/levels/LEVELS.TSR \\\n  gen/TILES.CHR \\\n  assets/PAL.BIN \\\n"
                                 "  assets/A.BIN\n\nbuild/levels/LEVELS.TSR:\n\ngen/TILES.CHR:\n\nassets/PAL.BIN:\n\nassets/A.BIN:\n");
    const std::string built[] = {"build/levels/LEVELS.TSR", "gen/TILES.CHR"};
    const Builder builders[] = {
        {"make", "OUT:\n\ttouch OUT\nbuild/levels/LEVELS.TSR gen/TILES.CHR:\n\tmkdir -p $(@D) && touch $@\ninclude OUT.d\n", ""},
        {"ninja", "rule stamp\n  command = touch $out\nrule made\n  command = touch $out\n"
                  "build OUT: stamp\n  depfile = OUT.d\nbuild build/levels/LEVELS.TSR: made\nbuild gen/TILES.CHR: made\n", ""},
    };
    for (const Builder& builder : builders) {
        SCOPED_TRACE(builder.name);
        dir.Write(builder.name == "make"s ? "Makefile" : "build.ninja", builder.files);
        RunResult run = Shell(builder.name + " OUT"s, dir.Path());
        EXPECT_EQ(run.status, 0) << run.output;
        for (const std::string& file : built) {
            EXPECT_TRUE(dir.Has(file)) << file << " was not made before OUT:\n" << run.output;
            std::filesystem::remove(dir / file);
        }
        std::filesystem::remove(dir / "OUT");
    }

    // Through a link, "link/.." is the directory above assets' own, so the name stays as it is.
    std::filesystem::create_directory(dir / "elsewhere");
    std::filesystem::create_directory_symlink("../assets", dir / "elsewhere/link");
    RunResult linked = RunProgram("/bin/sh", {"-c", "\"$0\" deps -C elsewhere/link BUILD.LST OUT 2>err", ToolPath("vlxinfo")},
                                  dir.Path());
    EXPECT_EQ(linked.status, 0);
    EXPECT_TRUE(linked.output.starts_with("OUT: elsewhere/link/BUILD.LST \\\n  elsewhere/link/../build/levels/LEVELS.TSR \\\n"))
        << linked.output;
    EXPECT_NE(linked.output.find("\n  elsewhere/link/PAL.BIN \\\n"), std::string::npos) << linked.output;
    EXPECT_EQ(Lines(dir.Read("err"))[0], "vlxinfo: elsewhere/link/../build/levels/LEVELS.TSR: \"..\" kept after elsewhere/link, "
                                         "a symbolic link: the directory above where it leads, which make ties to no other name of it");
}

// A line found only in other letter case, or a level file of lvlmerge's search, is chosen by what
// its directory holds: a file made there after a build (here with an old time, so that only the
// directory tells) is taken by the next one, under make and ninja, with the rule written by the
// recipe as gcc -MD writes it. The build writes its own files into those directories, and a second
// build is up to date all the same.
TEST(VlxInfoDepsRules, AFileThatChangesALookupRebuilds) {
    std::string make = Installed("make");
    std::string ninja = Installed("ninja");
    if (make.empty() || ninja.empty()) GTEST_SKIP() << "GNU make or ninja is not installed (.ci/run installs both)";
    auto quoted = [](const std::string& path) { return "'" + path + "'"; };
    const std::string vlxinfo = quoted(ToolPath("vlxinfo"));
    const std::string vlxbuild = quoted(ToolPath("vlxbuild"));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string target;
        std::string deps;     // the words of vlxinfo deps
        std::string command;  // what the recipe runs after it
        std::string added;
    };
    // The image, its log and its rule are written into the directory that decides, as the joined
    // file, the compressed levels and lvlmerge's log are into the carve directory.
    const std::string inData = "cd data && " + vlxbuild + " BUILD.LST OUT > build.log";
    const Case cases[] = {
        {"a line in other case, beside the image", {{"data/BUILD.LST", "INTRO.TXT\r\n"}, {"data/intro.txt", "old"}}, "data/OUT",
         "-C data BUILD.LST data/OUT", inData, "data/INTRO.TXT"},
        {"a case that sorts first", {{"data/BUILD.LST", "INTRO.TXT\r\n"}, {"data/intro.txt", "old"}}, "data/OUT",
         "-C data BUILD.LST data/OUT", inData, "data/Intro.txt"},
        {"a directory in other case", {{"data/BUILD.LST", "text\\INTRO.TXT\r\n"}, {"data/Text/INTRO.TXT", "old"}}, "data/OUT",
         "-C data BUILD.LST data/OUT", inData, "data/text/INTRO.TXT"},
        {"a level file added to the carve directory", {{"levels/A.LEV", "level a"}}, "levels/LEVELS.TSR",
         "--levels levels levels/LEVELS.TSR", "cd levels && " + quoted(ToolPath("lvlmerge")) + " LEVELS.TSR > merge.log",
         "levels/B.LEV"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string rule = row.target + ".d";
        const std::string recipe = vlxinfo + " deps " + row.deps + " -o " + rule + " && " + row.command;
        const Builder builders[] = {
            {"make", row.target + ":\n\t" + recipe + "\n-include " + rule + "\n", make + " -q " + row.target},
            {"ninja", "rule run\n  command = " + recipe + "\n  depfile = " + rule + "\nbuild " + row.target + ": run\n",
             ninja + " -n " + row.target + " | grep -q 'no work to do'"},
        };
        for (const Builder& builder : builders) {
            SCOPED_TRACE(builder.name);
            TempDir dir;
            for (const auto& [name, bytes] : row.files) {
                std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
                dir.Write(name, bytes);
            }
            if (row.target != "data/OUT") std::filesystem::copy_file(ToolPath("apack"), dir / "levels/APACK.EXE");
            dir.Write(builder.name == "make"s ? "Makefile" : "build.ninja", builder.files);
            RunResult first = Shell(builder.name + " "s + row.target, dir.Path());
            ASSERT_EQ(first.status, 0) << first.output;
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 0) << "the second build is not up to date\n" << dir.Read(rule);
            const std::string before = dir.Read(row.target);
            // Everything older than the target, so that the file's own entry is what changes its
            // directory's time, not a build within the same tick of the clock.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) SetTime(entry.path(), Old);
            SetTime(dir / row.target, Built);
            std::filesystem::create_directories(std::filesystem::path(dir / row.added).parent_path());
            dir.Write(row.added, "new");
            SetTime(dir / row.added, Old);
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 1) << "the file made after the build went unseen";
            RunResult again = Shell(builder.name + " "s + row.target, dir.Path());
            EXPECT_EQ(again.status, 0) << again.output;
            EXPECT_TRUE(dir.Read(row.target) != before) << "the file made after the build was not taken";
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 0) << "the build after it is not up to date\n" << dir.Read(rule);
        }
    }
}

// vlxbuild copies an image named in its own list as far as it has written it: the image is no
// prerequisite of itself (make would drop the rule with a warning, ninja would fail every run on the
// cycle), under any name that reaches it, before it exists and once it does.
TEST(VlxInfoDepsRules, AnImageNamedInItsOwnListIsNoPrerequisiteOfItself) {
    std::string make = Installed("make");
    std::string ninja = Installed("ninja");
    if (make.empty() || ninja.empty()) GTEST_SKIP() << "GNU make or ninja is not installed (.ci/run installs both)";
    struct Case {
        const char* name;
        std::string line;       // the list line that names the image
        std::string directory;  // -C, made
        bool imageExists;
        std::string list;       // the list's path in the rule
    };
    const Case cases[] = {
        {"named as the target, not made yet", "OUT", "", false, "BUILD.LST"},
        {"in other letter case", "out", "", true, "BUILD.LST"},
        {"from where vlxbuild runs, not made yet", "..\\OUT", "sub", false, "sub/BUILD.LST"},
        {"from where vlxbuild runs", "..\\out", "sub", true, "sub/BUILD.LST"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::string base = row.directory.empty() ? "" : row.directory + "/";
        if (!base.empty()) std::filesystem::create_directory(dir / row.directory);
        dir.Write(base + "BUILD.LST", "A.BIN\r\n" + row.line + "\r\n");
        dir.Write(base + "A.BIN", "a");
        if (row.imageExists) dir.Write("OUT", "an earlier image");
        std::string words = " deps BUILD.LST OUT -o OUT.d" + (base.empty() ? "" : " -C " + row.directory);
        RunResult deps = RunProgram("/bin/sh", {"-c", "\"$0\"" + words + " 2>err", ToolPath("vlxinfo")}, dir.Path());
        ASSERT_EQ(deps.status, 0);
        EXPECT_EQ(dir.Read("err"), "vlxinfo: " + ShownName(row.line) +
                                      ": listed in BUILD.LST, but it is the image itself; left out of its prerequisites\n");
        // A line found in other letter case depends on the directory searched too, here the top.
        std::string searched = row.imageExists ? " \\\n  ." : "";
        EXPECT_EQ(dir.Read("OUT.d"), "OUT: " + row.list + " \\\n  " + base + "A.BIN" + searched + "\n\n" + base + "A.BIN:\n");
        for (const Builder& builder : Builders(make, ninja)) {
            SCOPED_TRACE(builder.name);
            dir.Write(builder.name == "make"s ? "Makefile" : "build.ninja", builder.files);
            for (int run = 0; run < 2; ++run) {
                RunResult built = Shell(builder.name + " OUT"s, dir.Path());
                EXPECT_EQ(built.status, 0) << built.output;
                EXPECT_EQ(built.output.find("ircular"), std::string::npos) << built.output;
                EXPECT_EQ(built.output.find("cycle"), std::string::npos) << built.output;
            }
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 0) << "the image made itself out of date";
            SetTime(dir / "OUT", Built);
            SetTime(dir / base + "BUILD.LST", Old);
            SetTime(dir / base + "A.BIN", New);
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 1) << "the listed file did not make OUT out of date";
            std::filesystem::remove(dir / "OUT");
            std::filesystem::remove(dir / ".ninja_log");
        }
    }
}

TEST(VlxInfoDepsRules, ListLinesResolveWhereVlxbuildRuns) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    dir.Write("sub/A.BIN", "a");
    dir.Write("sub/BUILD.LST", "a.bin\r\n");
    // Run from the top, vlxbuild looks for the lines there and finds nothing.
    ASSERT_EQ(RunTool("vlxbuild", {"sub/BUILD.LST", "TOP.VLX"}, dir.Path()).status, 0);
    ASSERT_EQ(RunTool("vlxbuild", {"BUILD.LST", "../SUB.VLX"}, dir / "sub").status, 0);
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"deps", "sub/BUILD.LST", "TOP.VLX"}, 0, "TOP.VLX: sub/BUILD.LST \\\n  a.bin\n\na.bin:\n"},
        {{"deps", "BUILD.LST", "SUB.VLX", "-C", "sub"}, 0, "SUB.VLX: sub/BUILD.LST \\\n  sub/A.BIN \\\n  sub\n\nsub/A.BIN:\n\nsub:\n"},
        {{"check", "TOP.VLX", "sub/BUILD.LST"}, 1, "TOP.VLX: missing file: a.bin is not found\nTOP.VLX: 1 problem\n"},
        {{"check", "SUB.VLX", "BUILD.LST", "-C", "sub"}, 0, "SUB.VLX: is what vlxbuild builds from BUILD.LST\nSUB.VLX: ok\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.words[0] + " " + row.words[1]);
        std::string line = "\"$0\"";
        for (const std::string& word : row.words) line += " '" + word + "'";
        RunResult run = RunProgram("/bin/sh", {"-c", line + " 2>err", ToolPath("vlxinfo")}, dir.Path());
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, row.out);
        EXPECT_EQ(dir.Read("err"), "");
    }

    // A list that is not there is named by its path from here.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"deps", "NONE.LST", "T"},
                                                  std::vector<std::string>{"check", dir / "SUB.VLX", "NONE.LST"}}) {
        std::vector<std::string> withDirectory = words;
        withDirectory.insert(withDirectory.end(), {"-C", dir / "sub"});
        ToolRun missing = RunInProcess(withDirectory);
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.err, "vlxinfo: " + dir / "sub/NONE.LST" + ": cannot be opened (missing or not readable)\n");
    }

    // List lines reach the terminal as text, never as an escape sequence (this one clears the screen).
    dir.Write("sub/BUILD.LST", "\x1b[2J.BIN\r\n\x1b[2J" + std::string(300, 'L') + "\r\n");
    RunResult check = RunTool("vlxinfo", {"check", "SUB.VLX", "BUILD.LST", "-C", "sub"}, dir.Path());
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find("SUB.VLX: missing file: \\x1B[2J.BIN is not found\n"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find('\x1b'), std::string::npos) << check.output;
    RunResult deps = RunProgram("/bin/sh", {"-c", "\"$0\" deps -C sub BUILD.LST SUB.VLX 2>&1 >/dev/null", ToolPath("vlxinfo")},
                                dir.Path());
    EXPECT_EQ(deps.status, 2);
    EXPECT_EQ(deps.output, "vlxinfo: \\x1B[2J" + std::string(251, 'L') +
                               "...: listed in BUILD.LST on a line longer than 255 characters, so it names no file vlxbuild "
                               "can open; left out of the rule\n"
                               "vlxinfo: sub/\\x1B[2J.BIN: cannot be written in a rule that make and ninja read as written: it "
                               "holds the control byte \"\\x1B\", which ninja does not read in a name\n"
                               "vlxinfo: SUB.VLX: no rule written\n");
}

TEST(VlxInfoDepsRules, TheJoinedLevelFileDependsOnWhatLvlmergeJoins) {
    TempDir dir;
    std::filesystem::create_directories(dir / "levels/D.LEV");
    for (const char* name : {"B.LEV", "a.lev", ".HIDDEN.LEV", "X.LEVEL", "B.APK", "OLD.APK", "NOTES.TXT"}) {
        dir.Write("levels/"s + name, "x");
    }
    std::filesystem::create_symlink("B.LEV", dir / "levels/LINK.LEV");
    std::filesystem::create_symlink("NONE.LEV", dir / "levels/DANGLING.LEV");
    RunResult deps = RunTool("vlxinfo", {"deps", "--levels", "levels", "levels/LEVELS.TSR"}, dir.Path());
    EXPECT_EQ(deps.status, 0);
    // The compressor is listed before it is there; the compressed file of a level is lvlmerge's own
    // output, a compressed file of no level is joined too.
    // The directory last: a level file made there later is joined too.
    std::string names[] = {"levels/APACK.EXE", "levels/a.lev", "levels/B.LEV", "levels/LINK.LEV", "levels/OLD.APK", "levels"};
    std::string rule = "levels/LEVELS.TSR: " + names[0];
    for (std::size_t i = 1; i < std::size(names); ++i) rule += " \\\n  " + names[i];
    rule += "\n";
    for (const std::string& name : names) rule += "\n" + name + ":\n";
    EXPECT_EQ(deps.output, rule);
    // Found in any letter case, as lvlmerge starts it.
    dir.Write("levels/apack.exe", "");
    deps = RunTool("vlxinfo", {"deps", "--levels", "levels", "levels/LEVELS.TSR"}, dir.Path());
    EXPECT_TRUE(deps.output.starts_with("levels/LEVELS.TSR: levels/apack.exe \\\n")) << deps.output;
    // lvlmerge never joins its destination: a compressed file that is the target, under any name, is
    // no prerequisite of it.
    deps = RunTool("vlxinfo", {"deps", "--levels", "levels", "levels/old.apk"}, dir.Path());
    EXPECT_EQ(deps.status, 0);
    EXPECT_EQ(deps.output.find("OLD.APK"), std::string::npos) << deps.output;

    RunResult missing = RunProgram("/bin/sh", {"-c", "\"$0\" deps --levels none T 2>&1", ToolPath("vlxinfo")}, dir.Path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output, "vlxinfo: none: No such file or directory\n");
    // A dangling link is no file of the search; a link that leads back to itself fails it, as it
    // fails lvlmerge's.
    std::filesystem::create_symlink("LOOP.LEV", dir / "levels/LOOP.LEV");
    RunResult loop = Shell("'" + ToolPath("vlxinfo") + "' deps --levels levels T", dir.Path());
    EXPECT_EQ(loop.status, 2);
    EXPECT_EQ(loop.output, "vlxinfo: levels/LOOP.LEV: " + std::string(std::strerror(ELOOP)) + "\n");
    ToolRun both = RunInProcess({"deps", "--levels", "levels", "T", "-C", "levels"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(Lines(both.err)[0], "vlxinfo: -C does not go with --levels (DIR is where lvlmerge runs)");
}

// What vlxinfo deps run under strace with a failure injected prints on both streams. The leak check
// of a sanitized build cannot run under a tracer, and is left off there.
RunResult DepsWithFailure(const std::vector<std::string>& injected, const std::vector<std::string>& words,
                          const std::string& dir) {
    std::string line = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" '" + Strace() + "' -o /dev/null";
    for (const std::string& word : injected) line += " '" + word + "'";
    line += " '" + ToolPath("vlxinfo") + "' deps";
    for (const std::string& word : words) line += " '" + word + "'";
    return Shell(line, dir);
}

// A look that fails other than for a missing name (a device error) leaves the rule unknown, as it
// stops lvlmerge or vlxbuild: no rule, status 2, a line that names the file; only a file of the
// search counts.
TEST(VlxInfoDepsRules, ALookThatFailsWritesNoRule) {
    if (Strace().empty()) GTEST_SKIP() << "strace is not installed or may not trace here: no failure can be injected";
    TempDir dir;
    std::filesystem::create_directories(dir / "levels");
    for (const char* name : {"levels/A.LEV", "levels/C.APK", "levels/NOTES.TXT", "A.BIN"}) dir.Write(name, "x");
    dir.Write("BUILD.LST", "a.bin\r\n");
    const std::vector<std::string> levels = {"--levels", "levels", "levels/J.TSR"};
    const std::vector<std::string> list = {"BUILD.LST", "DATA.VLX"};
    struct Case {
        const char* name;
        std::vector<std::string> injected;
        std::vector<std::string> words;
        int status;
        std::string output;  // the whole output, or the start of the rule
    };
    const Case cases[] = {
        {"a compressed file's look", FailingCall("%%stat", "levels/C.APK", "EIO"), levels, 2,
         "vlxinfo: levels/C.APK: Input/output error\n"},
        {"a level file's look", FailingCall("%%stat", "levels/A.LEV", "EOVERFLOW"), levels, 2,
         "vlxinfo: levels/A.LEV: " + std::string(std::strerror(EOVERFLOW)) + "\n"},
        {"the look at a file of no search", FailingCall("%%stat", "levels/NOTES.TXT", "EIO"), levels, 0,
         "levels/J.TSR: levels/APACK.EXE \\\n  levels/A.LEV \\\n  levels/C.APK \\\n  levels\n"},
        {"the directory read of a listed file's lookup", FailingCall("getdents64", ".", "EIO"), list, 2,
         "vlxinfo: BUILD.LST: lists a.bin, but the case-blind lookup failed with code 162, with which vlxbuild stops\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RunResult run = DepsWithFailure(row.injected, row.words, dir.Path());
        EXPECT_EQ(run.status, row.status);
        if (row.status == 0) {
            EXPECT_TRUE(run.output.starts_with(row.output)) << run.output;
        } else {
            EXPECT_EQ(run.output, row.output);
        }
    }
}

TEST(VlxInfoDepsRules, TheRuleFileIsReplacedOnlyByAWholeRule) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 200; ++i) list += "FILE" + std::to_string(i) + ".BIN\r\n";
    dir.Write("BUILD.LST", list);
    dir.Write("OUT.d", "old rule\n");
    // A temporary name that a failed run left, or that someone planted, is never taken.
    dir.Write("victim", "keep");
    std::filesystem::create_symlink("victim", dir / "OUT.d.vlxinfo-tmp");

    RunOptions limited;
    limited.fileSizeLimit = 1000;
    limited.ignoredSignals = {SIGXFSZ};
    RunResult cut = RunTool("vlxinfo", {"deps", "BUILD.LST", "OUT", "-o", "OUT.d"}, dir.Path(), limited);
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(dir.Read("OUT.d"), "old rule\n");
    EXPECT_EQ(dir.Read("victim"), "keep");
    EXPECT_FALSE(dir.Has("OUT.d.vlxinfo-tmp1"));

    RunResult whole = RunTool("vlxinfo", {"deps", "BUILD.LST", "OUT", "-o", "OUT.d"}, dir.Path());
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.output, "");
    EXPECT_EQ(dir.Read("OUT.d"), RunTool("vlxinfo", {"deps", "BUILD.LST", "OUT"}, dir.Path()).output);
    EXPECT_EQ(dir.Read("victim"), "keep");
    EXPECT_FALSE(dir.Has("OUT.d.vlxinfo-tmp1"));

    // Nor is an input of the rule.
    std::filesystem::create_hard_link(dir / "BUILD.LST", dir / "SAME.LST");
    RunResult input = RunProgram("/bin/sh", {"-c", "\"$0\" deps SAME.LST OUT -o BUILD.LST 2>&1", ToolPath("vlxinfo")},
                                 dir.Path());
    EXPECT_EQ(input.status, 2);
    EXPECT_EQ(input.output, "vlxinfo: BUILD.LST: is SAME.LST, an input of the rule; nothing written\n");
    EXPECT_EQ(dir.Read("BUILD.LST"), list);

    // Something other than a regular file is not replaced.
    std::filesystem::create_directory(dir / "DIR.d");
    RunResult directory = RunProgram("/bin/sh", {"-c", "\"$0\" deps BUILD.LST OUT -o DIR.d 2>&1", ToolPath("vlxinfo")},
                                     dir.Path());
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.output, "vlxinfo: DIR.d: Is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "DIR.d"));
}

}  // namespace
