// The deps rule as GNU make and ninja read it: hostile names either rebuild exactly what they should
// or are refused with no rule written; the lines resolved where vlxbuild runs; the rule of a joined
// level file; the rule file written whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
    for (const Case& row : readable) {
        SCOPED_TRACE(row.line + " in " + row.directory);
        TempDir dir;
        std::string base = row.directory.empty() ? "" : row.directory + "/";
        std::filesystem::create_directories(dir / (base.empty() ? "." : base));
        dir.Write(base + "BUILD.LST", row.line + "\r\n");
        dir.Write(base + row.line, "listed");
        for (const std::string& other : row.similar) {
            std::filesystem::create_directories(std::filesystem::path(dir / other).parent_path());
            dir.Write(other, "unlisted");
        }
        std::vector<std::string> words = {"deps", "BUILD.LST", "OUT", "-o", "OUT.d"};
        if (!row.directory.empty()) words.insert(words.end(), {"-C", row.directory});
        RunResult deps = RunTool("vlxinfo", words, dir.Path());
        ASSERT_EQ(deps.status, 0) << deps.output;
        for (const Builder& builder : Builders(make, ninja)) {
            SCOPED_TRACE(builder.name);
            dir.Write(builder.name == "make"s ? "Makefile" : "build.ninja", builder.files);
            RunResult built = Shell(builder.name + " OUT"s, dir.Path());
            ASSERT_EQ(built.status, 0) << built.output << dir.Read("OUT.d");
            EXPECT_FALSE(dir.Has("PWNED"));
            SetTime(dir / "OUT", Built);
            SetTime(dir / base + "BUILD.LST", Old);
            SetTime(dir / base + row.line, Old);
            for (const std::string& other : row.similar) SetTime(dir / other, New);
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 0) << "an unlisted file made OUT out of date";
            SetTime(dir / base + row.line, New);
            EXPECT_EQ(Shell(builder.upToDate, dir.Path()).status, 1) << "the listed file did not make OUT out of date";
            std::filesystem::remove(dir / "OUT");
            std::filesystem::remove(dir / ".ninja_log");
        }
    }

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
        refused.push_back({line, "", "OUT", line});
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
        std::string line = "\"$0\"";
        for (std::size_t i = 0; i < words.size(); ++i) line += " \"$" + std::to_string(i + 1) + "\"";
        std::vector<std::string> shellWords = {"-c", line + " 2>&1", ToolPath("vlxinfo")};
        shellWords.insert(shellWords.end(), words.begin(), words.end());
        RunResult run = RunProgram("/bin/sh", shellWords, dir.Path());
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
        EXPECT_EQ(dir.Read("OUT.d"), "OUT: " + row.list + " \\\n  " + base + "A.BIN\n\n" + base + "A.BIN:\n");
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
        {{"deps", "BUILD.LST", "SUB.VLX", "-C", "sub"}, 0, "SUB.VLX: sub/BUILD.LST \\\n  sub/A.BIN\n\nsub/A.BIN:\n"},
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
    std::string names[] = {"levels/APACK.EXE", "levels/a.lev", "levels/B.LEV", "levels/LINK.LEV", "levels/OLD.APK"};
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
         "levels/J.TSR: levels/APACK.EXE \\\n  levels/A.LEV \\\n  levels/C.APK\n"},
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
