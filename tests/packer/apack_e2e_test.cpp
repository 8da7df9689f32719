// The apack program run as the joiner runs it: two names in, a complete output or none, one line on
// standard error and a nonzero status for every failure.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "decode_both.h"
#include "decoder.h"
#include "encoder.h"
#include "format.h"
#include "packer_test_data.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

struct ApackRun {
    int status;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs apack in `dir` through the shell only to catch its standard error in a file; `redirect` adds
// the shell's redirections (such as closing a handle), and standard input comes from `options`.
ApackRun RunApack(const TempDir& dir, const std::vector<std::string>& words, const std::string& redirect = "",
                  const RunOptions& options = {}) {
    std::vector<std::string> shellWords = {"-c", "\"$0\" \"$@\" 2>.errors " + redirect, ToolPath("apack")};
    shellWords.insert(shellWords.end(), words.begin(), words.end());
    RunResult run = RunProgram("/bin/sh", shellWords, dir.Path(), options);
    std::string errors = dir.Read(".errors");
    std::filesystem::remove(dir / ".errors");
    return {run.status, run.output, errors};
}

std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ApackProgram, CompressesAndDecompressesFiles) {
    for (const Bytes& level : {FromText("#####\r\n#@$.#\r\n#####\r\n"), Bytes{}, MixedBytes(70000, 3)}) {
        TempDir dir;
        dir.Write("LEVEL.LEV", AsText(level));
        ApackRun pack = RunApack(dir, {"LEVEL.LEV", "LEVEL.APK"});
        EXPECT_EQ(pack.status, 0);
        EXPECT_EQ(pack.output, "");
        EXPECT_EQ(pack.errors, "");
        std::string stream = dir.Read("LEVEL.APK");
        EXPECT_EQ(stream.empty(), level.empty());
        EXPECT_EQ(DecodeBoth(FromText(stream), level.size()).bytes, level);

        ApackRun unpack = RunApack(dir, {"-d", "LEVEL.APK", "BACK.LEV"});
        EXPECT_EQ(unpack.status, 0);
        EXPECT_EQ(unpack.output + unpack.errors, "");
        EXPECT_EQ(dir.Read("BACK.LEV"), AsText(level));
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"BACK.LEV", "LEVEL.APK", "LEVEL.LEV"}));
    }
}

// A file output takes the permission bits of its input (a private input gives a private output),
// an output from standard input keeps those of the file it replaces; its time is the time of writing,
// so make sees it as new.
TEST(ApackProgram, AnOutputTakesTheModeOfItsInput) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        mode_t inputMode;
        int oldOutputMode;  // -1: no output before
        bool fromStandardInput;
        mode_t outputMode;
    } cases[] = {
        {"private input, new output", {"in.lev", "out.apk"}, 0600, -1, false, 0600},
        {"input over an output of another mode", {"in.lev", "out.apk"}, 0640, 0644, false, 0640},
        {"input without write permission", {"in.lev", "out.apk"}, 0444, 0644, false, 0644},
        {"decompressed", {"-d", "in.apk", "out.apk"}, 0600, 0644, false, 0600},
        {"standard input over an output", {"-", "out.apk"}, 0600, 0640, true, 0640},
    };
    Bytes level = FromText("abcabcabc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("in.lev", AsText(level));
        dir.Write("in.apk", AsText(apack::Compress(level)));
        if (c.oldOutputMode >= 0) {
            dir.Write("out.apk", std::string(5000, 'o'));
            ASSERT_EQ(chmod((dir / "out.apk").c_str(), static_cast<mode_t>(c.oldOutputMode)), 0);
        }
        for (const char* input : {"in.lev", "in.apk"}) {
            ASSERT_EQ(chmod((dir / input).c_str(), c.inputMode), 0);
            struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, (dir / input).c_str(), old, 0), 0);
        }
        RunOptions options;
        if (c.fromStandardInput) options.stdinPath = dir / "in.lev";
        ApackRun run = RunApack(dir, c.words, "", options);
        ASSERT_EQ(run.status, 0) << run.errors;
        std::string written = dir.Read("out.apk");
        EXPECT_EQ(c.words[0] == "-d" ? FromText(written) : DecodeBoth(FromText(written), 100).bytes, level);
        struct stat info;
        ASSERT_EQ(stat((dir / "out.apk").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.outputMode);
        EXPECT_GT(info.st_mtime, 1000000000 + 86400);
    }
}

// An output that is the input, by any name, is refused before anything is read or written: the
// input stays as it was and no other file appears.
TEST(ApackProgram, RefusesAnOutputThatIsTheInput) {
    struct Case {
        std::vector<std::string> words;
        const char* errors;
    } cases[] = {
        {{"a.lev", "a.lev"}, "apack: cannot write 'a.lev': it is the input 'a.lev'\n"},
        {{"a.lev", "./a.lev"}, "apack: cannot write './a.lev': it is the input 'a.lev'\n"},
        {{"a.lev", "sub/../a.lev"}, "apack: cannot write 'sub/../a.lev': it is the input 'a.lev'\n"},
        {{"a.lev", "link.lev"}, "apack: cannot write 'link.lev': it is the input 'a.lev'\n"},
        {{"link.lev", "a.lev"}, "apack: cannot write 'a.lev': it is the input 'link.lev'\n"},
        {{"a.lev", "hard.lev"}, "apack: cannot write 'hard.lev': it is the input 'a.lev'\n"},
        {{"-d", "a.apk", "./a.apk"}, "apack: cannot write './a.apk': it is the input 'a.apk'\n"},
        {{"-9", "--force", "a.lev", "a.lev"}, "apack: cannot write 'a.lev': it is the input 'a.lev'\n"},
    };
    std::string level = "#####\r\n#@$.#\r\n#####\r\n";
    std::string stream = AsText(apack::Compress(FromText(level)));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        TempDir dir;
        dir.Write("a.lev", level);
        dir.Write("a.apk", stream);
        std::filesystem::create_directory(dir / "sub");
        std::filesystem::create_symlink("a.lev", dir / "link.lev");
        std::filesystem::create_hard_link(dir / "a.lev", dir / "hard.lev");
        std::vector<std::string> before = Entries(dir);
        ApackRun run = RunApack(dir, c.words);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(dir.Read("a.lev"), level);
        EXPECT_EQ(dir.Read("a.apk"), stream);
        EXPECT_EQ(Entries(dir), before);
    }
}

// Each failure: its status, one line on standard error naming the file, nothing on standard output, and
// the directory as it was (no output, no temporary file, an existing output untouched).
TEST(ApackProgram, FailsCleanly) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int status;
        const char* named;  // the file the message must name
    } cases[] = {
        {"-m and no name", {"-m"}, 1, "no file name; usage"},
        {"-o and two names", {"-o", "out.apk", "in.lev", "keep.lev"}, 1, "expected one file name; usage"},
        {"-o with -m", {"-mo", "out.apk", "in.lev"}, 1, "-o does not go with -m; usage"},
        {"-o with -c", {"-c", "--output=out.apk", "in.lev"}, 1, "-o does not go with -c; usage"},
        {"-o without its name", {"in.lev", "-o"}, 1, "option '-o' needs a file name; usage"},
        {"-m with -t", {"-mt", "in.apk"}, 1, "-m does not go with -t; usage"},
        {"-d of a name without .apk", {"-d", "keep.lev"}, 1, "'keep.lev': its name does not end in .apk"},
        {"-d of a bare .apk", {"-d", "sub/.apk"}, 1, "'sub/.apk': its name does not end in .apk"},
        {"a start that two long options share", {"--f", "in.lev", "out.apk"}, 1, "unknown option '--f'; usage"},
        {"unknown option before two names", {"-x", "in.lev", "out.apk"}, 1, "unknown option '-x'; usage"},
        {"unknown long option", {"in.lev", "--fastest", "out.apk"}, 1, "unknown option '--fastest'; usage"},
        {"unknown letter among options", {"-dx", "in.apk", "out.lev"}, 1, "unknown option '-x'; usage"},
        {"-c with two names", {"-c", "in.lev", "out.apk"}, 1, "usage"},
        {"-t with two names", {"-t", "in.apk", "out.lev"}, 1, "usage"},
        {"-t of a truncated stream", {"-t", "cut.apk"}, 4, "cut.apk"},
        {"missing input", {"missing.lev", "out.apk"}, 2, "missing.lev"},
        {"input is a directory", {"sub", "out.apk"}, 2, "sub"},
        {"output in a missing directory", {"in.lev", "nowhere/out.apk"}, 3, "nowhere/out.apk"},
        {"output is a directory", {"in.lev", "sub"}, 3, "sub"},
        {"truncated stream", {"-d", "cut.apk", "out.lev"}, 4, "cut.apk"},
        {"stream with a bad offset", {"-d", "bad.apk", "out.lev"}, 4, "bad.apk"},
        {"stream with trailing bytes", {"-d", "long.apk", "keep.lev"}, 4, "long.apk"},
        // Bad only after pieces of its output were written to the new file, which is then removed.
        {"stream bad after 3 MiB", {"-d", "big.apk", "keep.lev"}, 4, "big.apk"},
    };
    Bytes big = apack::Compress(Bytes(std::size_t{3} << 20, 'a'));
    big.push_back(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("in.lev", "#####\r\n#@$.#\r\n#####\r\n");
        dir.Write("cut.apk", AsText(FromHex("23 A0 01 0D 0A E6 40 34 24 2E 0F 36 0E")));
        dir.Write("bad.apk", AsText(FromHex("41 A6 02 C0 00")));
        dir.Write("long.apk", AsText(FromHex("41 C0 00 00")));
        dir.Write("big.apk", AsText(big));
        dir.Write("keep.lev", "old contents");
        std::filesystem::create_directory(dir / "sub");
        std::vector<std::string> before = Entries(dir);

        ApackRun run = RunApack(dir, c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_TRUE(!run.errors.empty() && run.errors.back() == '\n');
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
        EXPECT_EQ(Entries(dir), before);
        EXPECT_EQ(dir.Read("keep.lev"), "old contents");
    }
}

// Whether writing to /dev/full fails as a full device does; some containers bind another file there.
bool DevFullBehaves() {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) return false;
    errno = 0;
    bool failed = std::fputc('x', full) == EOF || std::fflush(full) != 0;
    bool noSpace = errno == ENOSPC;
    std::fclose(full);
    return failed && noSpace;
}

TEST(ApackProgram, FailsOnAFullDevice) {
    if (!DevFullBehaves()) GTEST_SKIP() << "/dev/full here does not fail writes with ENOSPC";
    TempDir dir;
    dir.Write("in.lev", "#####\r\n#@$.#\r\n#####\r\n");
    dir.Write("in.apk", AsText(apack::Compress(FromText("#####\r\n#@$.#\r\n#####\r\n"))));
    ApackRun named = RunApack(dir, {"in.lev", "/dev/full"});
    EXPECT_EQ(named.status, 3);
    EXPECT_EQ(named.errors, "apack: cannot write '/dev/full': No space left on device\n");
    RunOptions full;
    full.stdoutPath = "/dev/full";
    ApackRun standard = RunApack(dir, {"-d", "in.apk", "-"}, "", full);
    EXPECT_EQ(standard.status, 3);
    EXPECT_EQ(standard.errors, "apack: cannot write standard output: No space left on device\n");
}

TEST(ApackProgram, AnswersHelpAndVersion) {
    TempDir dir;
    ApackRun help = RunApack(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: apack"), std::string::npos);
    EXPECT_EQ(help.errors, "");
    // -h is --help, and asking for help wins over names.
    for (std::vector<std::string> words : {std::vector<std::string>{"-h"}, {"-h", "in.lev", "out.apk"}, {"a", "--help"},
                                           {"-x", "-h"}, {"--fastest", "-vh"}, {"--version", "-h"}}) {
        ApackRun run = RunApack(dir, words);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, help.output);
        EXPECT_EQ(run.errors, "");
    }
    for (const char* word : {"--version", "-V"}) {
        ApackRun version = RunApack(dir, {word});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.output, std::string("apack ") + PROJECT_VERSION_TEXT + "\n");
        EXPECT_EQ(version.errors, "");
    }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{});
}

// "-" is standard input or standard output, in either place and either direction; "--" makes a name
// that starts with "-" a file name.
TEST(ApackProgram, UsesStandardStreamsForDash) {
    Bytes level = MixedBytes(5000, 9);
    std::string stream = AsText(apack::Compress(level));
    TempDir dir;
    dir.Write("in.lev", AsText(level));
    dir.Write("in.apk", stream);
    dir.Write("-x.lev", AsText(level));
    RunOptions fromLevel, fromStream;
    fromLevel.stdinPath = dir / "in.lev";
    fromStream.stdinPath = dir / "in.apk";

    ApackRun pack = RunApack(dir, {"-", "out.apk"}, "", fromLevel);
    EXPECT_EQ(pack.status, 0) << pack.errors;
    EXPECT_EQ(dir.Read("out.apk"), stream);
    ApackRun toOutput = RunApack(dir, {"in.lev", "-"});
    EXPECT_EQ(toOutput.status, 0) << toOutput.errors;
    EXPECT_EQ(toOutput.output, stream);
    ApackRun unpack = RunApack(dir, {"-d", "-", "-"}, "", fromStream);
    EXPECT_EQ(unpack.status, 0) << unpack.errors;
    EXPECT_EQ(unpack.output, AsText(level));
    ApackRun named = RunApack(dir, {"--", "-x.lev", "-"});
    EXPECT_EQ(named.status, 0) << named.errors;
    EXPECT_EQ(named.output, stream);
    EXPECT_FALSE(dir.Has("-"));
}

// Standard input is read to its end and refused as soon as it passes the limit, whatever it is.
TEST(ApackProgram, RefusesTooMuchOnStandardInput) {
    TempDir dir;
    dir.Write("big", "");
    std::filesystem::resize_file(dir / "big", (std::size_t{64} << 20) + 1);
    RunOptions big;
    big.stdinPath = dir / "big";
    ApackRun run = RunApack(dir, {"-", "out.apk"}, "", big);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "apack: cannot read standard input: file is too large\n");
    EXPECT_FALSE(dir.Has("out.apk"));
}

// Handles closed at the start are opened on /dev/null before any file is opened, so no file takes
// their place; text that would have gone to a closed standard output fails the run.
TEST(ApackProgram, ClosedStandardHandles) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* redirect;
        int status;
        const char* errors;
    } cases[] = {
        {"version, output closed", {"--version"}, ">&-", 3, "apack: cannot write standard output: it was closed\n"},
        {"stream to a closed output", {"in.lev", "-"}, ">&-", 3, "apack: cannot write standard output: it was closed\n"},
        {"stream from a closed input", {"-", "out.apk"}, "<&-", 2, "apack: cannot read standard input: it was closed\n"},
        {"files, output closed", {"in.lev", "out.apk"}, ">&-", 0, ""},
        {"files, every handle closed", {"in.lev", "out.apk"}, "<&- >&-", 0, ""},
    };
    Bytes level = FromText("#####\r\n#@$.#\r\n#####\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("in.lev", AsText(level));
        ApackRun run = RunApack(dir, c.words, c.redirect);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(dir.Read("in.lev"), AsText(level));
        if (c.status == 0) EXPECT_EQ(DecodeBoth(FromText(dir.Read("out.apk")), 100).bytes, level);
        else EXPECT_FALSE(dir.Has("out.apk"));
    }
}

// Every byte after the first as a literal, then the end marker: the longest stream apack writes for
// an input of this size.
std::string LiteralStream(std::size_t size) {
    std::string stream(1, 'L');
    std::size_t tag = 0;
    int bitsLeft = 0;
    auto bit = [&](bool one) {
        if (bitsLeft == 0) {
            tag = stream.size();
            stream.push_back(0);
            bitsLeft = 8;
        }
        --bitsLeft;
        if (one) stream[tag] = static_cast<char>(stream[tag] | (1 << bitsLeft));
    };
    for (std::size_t i = 1; i < size; ++i) {
        bit(false);
        stream.push_back(static_cast<char>(i * 7));
    }
    for (bool one : {true, true, false}) bit(one);
    stream.push_back(0);
    return stream;
}

// An input at the size limit can give a stream longer than the limit; apack -d takes it back.
TEST(ApackProgram, DecompressesTheLongestStreamOfTheLargestInput) {
    constexpr std::size_t Limit = std::size_t{64} << 20;
    TempDir dir;
    std::string stream = LiteralStream(Limit);
    ASSERT_EQ(stream.size(), apack::StreamSizeBound(Limit));
    ASSERT_GT(stream.size(), Limit);
    dir.Write("big.apk", stream);
    stream.clear();
    ApackRun run = RunApack(dir, {"-d", "big.apk", "big.lev"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    std::string level = dir.Read("big.lev");
    ASSERT_EQ(level.size(), Limit);
    EXPECT_EQ(level[0], 'L');
    EXPECT_EQ(level[Limit - 1], static_cast<char>((Limit - 1) * 7));
}

// A signal that ends apack while it writes the output removes the temporary file; the output keeps
// what it held before. A preloaded shim raises the signal right after the first block reached the
// temporary file.
TEST(ApackProgram, RemovesItsTemporaryFileWhenASignalEndsIt) {
    TempDir dir;
    // Zeros as copies of the byte before: an output of several blocks.
    Bytes zeros(std::size_t{1} << 20, 0);
    std::vector<apack::Token> tokens;
    for (std::size_t at = 1; at < zeros.size(); at += tokens.back().length) {
        std::size_t length = std::min<std::size_t>(apack::MaxMatchLength, zeros.size() - at);
        tokens.emplace_back(length < 4 ? apack::TokenKind::Nibble : apack::TokenKind::NormalMatch, length < 4 ? 0 : 1,
                            length < 4 ? 1 : length);
    }
    dir.Write("zeros.apk", AsText(apack::Encode(zeros, tokens)));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        dir.Write("zeros.lev", "kept");
        RunOptions options;
        options.shimSignal = signal;
        options.shimFile = "/.apack-";
        RunResult run = RunTool("apack", {"-d", "zeros.apk", "zeros.lev"}, dir.Path(), options);
        EXPECT_EQ(run.signal, signal) << "status " << run.status;
        EXPECT_EQ(dir.Read("zeros.lev"), "kept");
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"zeros.apk", "zeros.lev"}));
    }
}

// Everything the terminal shows until its other side is closed.
std::string TerminalText(int terminal) {
    std::string text;
    char buffer[4096];
    pollfd ready{terminal, POLLIN, 0};
    while (poll(&ready, 1, 20000) == 1) {
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the tool's side is closed
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// A run of apack with a standard handle on a pseudo-terminal: its status (-2 when no pseudo-terminal
// can be made here), what the terminal showed, and standard error when that went elsewhere.
struct TerminalRun {
    int status = -2;
    std::string shown;
    std::string errors;
};

// Runs `apack [option] in.lev out.apk` in `dir` with standard error on a new pseudo-terminal and a
// monotonic clock that moves on by `clockStep` seconds at each reading.

TerminalRun CompressOnTerminal(const TempDir& dir, const std::string& option, double clockStep) {
    TerminalRun result;
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return result;
    RunOptions options;
    options.clockStep = clockStep;
    RunResult run = RunProgram("/bin/sh", {"-c", "\"$0\" $2 in.lev out.apk 2>\"$1\"", ToolPath("apack"), ptsname(terminal), option},
                               dir.Path(), options);
    result.shown = TerminalText(terminal);
    close(terminal);
    result.status = run.status;
    return result;
}

// On a terminal, a compression that has taken more than a second shows its percentage on standard
// error and blanks the line at the end, unless -q asks for quiet; a shorter one shows nothing. The
// tool's clock moves only when the tool reads it, so the run's length is set here and no machine is
// too slow or too fast for it.
TEST(ApackProgram, ShowsProgressOnATerminalOnlyAfterASecond) {
    Bytes level = MixedBytes(40000, 5);
    TempDir dir;
    dir.Write("in.lev", AsText(level));
    TerminalRun slow = CompressOnTerminal(dir, "", 2.0);
    if (slow.status == -2) GTEST_SKIP() << "no pseudo-terminal here";
    const std::string& shown = slow.shown;
    EXPECT_EQ(slow.status, 0);
    EXPECT_TRUE(shown.starts_with("\rapack: ")) << testing::PrintToString(shown);
    EXPECT_NE(shown.find("\rapack: 100%"), std::string::npos) << testing::PrintToString(shown);
    EXPECT_TRUE(shown.ends_with("\r           \r")) << testing::PrintToString(shown);
    EXPECT_EQ(DecodeBoth(FromText(dir.Read("out.apk")), level.size()).bytes, level);

    TerminalRun quiet = CompressOnTerminal(dir, "-q", 2.0);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.shown, "");
    EXPECT_EQ(DecodeBoth(FromText(dir.Read("out.apk")), level.size()).bytes, level);

    // A microsecond a reading: the tool would have to read its clock a million times to see a second.
    TerminalRun quick = CompressOnTerminal(dir, "", 0.000001);
    EXPECT_EQ(quick.status, 0);
    EXPECT_EQ(quick.shown, "");
    EXPECT_EQ(DecodeBoth(FromText(dir.Read("out.apk")), level.size()).bytes, level);
}

// The temporary output has a short name of its own, so any output name the directory takes works.
TEST(ApackProgram, WritesAnOutputWithTheLongestName) {
    TempDir dir;
    dir.Write("in.lev", "abcabcabc");
    for (std::size_t length : {242u, 255u}) {
        std::string name(length - 4, 'n');
        name += ".APK";
        ApackRun run = RunApack(dir, {"in.lev", name});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(DecodeBoth(FromText(dir.Read(name)), 100).bytes, FromText("abcabcabc"));
    }
}

// Sets an environment variable for the runs of one scope (none: unset), and puts it back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value == nullptr) unsetenv(name);
        else setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The options and the forms, each as a row: what the run writes to files, to standard output and to
// standard error. Two names are the input and the output, as lvlmerge gives them (an existing output
// replaced, nothing printed, status 0); one name or three, or -m, name inputs that each get an output
// of their own beside them, and no name standard input.
TEST(ApackProgram, Options) {
    const std::string level = "#####\r\n#@$.#\r\n#####\r\n";
    const std::string stream = AsText(apack::Compress(FromText(level)));
    enum class Out { None, Stream, Level, Old };
    struct Case {
        std::vector<std::string> words;
        int status;
        Out file;    // what out.x holds afterwards
        Out output;  // what standard output holds
        const char* errors;  // the start of standard error
        std::vector<std::pair<std::string, Out>> made = {};  // the other files written, and what they hold
        const char* before = nullptr;  // a file that holds old text before the run
        const char* input = nullptr;   // standard input: a pipe that carries this file
        const char* level = nullptr;   // APACK_LEVEL
    } cases[] = {
        // lvlmerge's call, on the first build and on a rebuild, with APACK_LEVEL set or not.
        {{"in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"in.lev", "out.x"}, 0, Out::Stream, Out::None, "", {}, "out.x"},
        {{"in.lev", "out.x"}, 0, Out::Stream, Out::None, "", {}, "out.x", nullptr, "9"},
        {{"-d", "in.apk", "out.x"}, 0, Out::Level, Out::None, "", {}, "out.x"},
        {{"-c", "in.lev"}, 0, Out::None, Out::Stream, ""},
        {{"--stdout", "in.lev"}, 0, Out::None, Out::Stream, ""},
        {{"-dc", "in.apk"}, 0, Out::None, Out::Level, ""},
        {{"-d", "--stdout", "in.apk"}, 0, Out::None, Out::Level, ""},
        {{"--decompress", "in.apk", "out.x"}, 0, Out::Level, Out::None, ""},
        {{"-t", "in.apk"}, 0, Out::None, Out::None, ""},
        {{"--test", "-v", "in.apk"}, 0, Out::None, Out::None, "apack: 'in.apk' ok: 14 -> 21 bytes, 33.3% saved, "},
        {{"-t", "bad.apk"}, 4, Out::None, Out::None,
         "apack: cannot decompress 'bad.apk': not an apack stream? a match reaches before the start of the output (at byte "},
        {{"-d", "in.lev", "out.x"}, 4, Out::None, Out::None, "apack: cannot decompress 'in.lev': not an apack stream? "},
        {{"-k", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"--keep", "-q", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"-f", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"-v", "in.lev", "out.x"}, 0, Out::Stream, Out::None, "apack: 'in.lev' -> 'out.x': 21 -> 14 bytes, 33.3% saved, "},
        {{"--verbose", "-d", "in.apk", "-"}, 0, Out::None, Out::Level,
         "apack: 'in.apk' -> standard output: 14 -> 21 bytes, 33.3% saved, "},
        {{"-vq", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"-1", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"--fast", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"-9", "in.lev", "out.x"}, 0, Out::Stream, Out::None, ""},
        {{"--best", "-c", "in.lev"}, 0, Out::None, Out::Stream, ""},
        {{"-6d", "in.apk", "out.x"}, 0, Out::Level, Out::None, ""},
        {{"-V"}, 0, Out::None, Out::None, ""},
        // Each FILE to FILE.apk and back, the input kept; an existing output only with -f.
        {{"in.lev"}, 0, Out::None, Out::None, "", {{"in.lev.apk", Out::Stream}}},
        {{"-v", "in.lev"}, 0, Out::None, Out::None, "apack: 'in.lev' -> 'in.lev.apk': 21 -> 14 bytes, 33.3% saved, ",
         {{"in.lev.apk", Out::Stream}}},
        {{"in.lev", "two.lev", "-"}, 0, Out::None, Out::Stream, "", {{"in.lev.apk", Out::Stream}, {"two.lev.apk", Out::Stream}},
         nullptr, "in.lev"},
        {{"-m", "in.lev", "two.lev"}, 0, Out::None, Out::None, "", {{"in.lev.apk", Out::Stream}, {"two.lev.apk", Out::Stream}}},
        {{"--mult", "--", "in.lev", "-"}, 0, Out::None, Out::Stream, "", {{"in.lev.apk", Out::Stream}}, nullptr, "in.lev"},
        {{"in.lev", "missing.lev", "two.lev"}, 2, Out::None, Out::None, "apack: cannot read 'missing.lev': ",
         {{"in.lev.apk", Out::Stream}, {"two.lev.apk", Out::Stream}}},
        {{"in.lev"}, 3, Out::None, Out::None, "apack: cannot write 'in.lev.apk': File exists (-f replaces it)\n",
         {{"in.lev.apk", Out::Old}}, "in.lev.apk"},
        {{"-f", "in.lev"}, 0, Out::None, Out::None, "", {{"in.lev.apk", Out::Stream}}, "in.lev.apk"},
        {{"-d", "in.apk"}, 0, Out::None, Out::None, "", {{"in", Out::Level}}},
        {{"-dm", "up.APK", "in.apk"}, 0, Out::None, Out::None, "", {{"up", Out::Level}, {"in", Out::Level}}},
        {{"-d", "in.apk"}, 3, Out::None, Out::None, "apack: cannot write 'in': File exists (-f replaces it)\n",
         {{"in", Out::Old}}, "in"},
        {{"-d", "in.apk", "keep.lev"}, 0, Out::None, Out::None, "", {{"keep.lev", Out::Level}}},
        // -o names the one output, and keeps an existing one without -f.
        {{"-o", "out.x", "in.lev"}, 0, Out::Stream, Out::None, ""},
        {{"-d", "--out=out.x", "in.apk"}, 0, Out::Level, Out::None, ""},
        {{"-o", "out.x", "in.lev"}, 3, Out::Old, Out::None, "apack: cannot write 'out.x': File exists (-f replaces it)\n",
         {}, "out.x"},
        {{"-fo", "out.x", "in.lev"}, 0, Out::Stream, Out::None, "", {}, "out.x"},
        {{"-o", "-", "in.lev"}, 0, Out::None, Out::Stream, "", {{"-", Out::Old}}, "-"},
        // No name: standard input to standard output, or to -o.
        {{}, 0, Out::None, Out::Stream, "", {}, nullptr, "in.lev"},
        {{"-d"}, 0, Out::None, Out::Level, "", {}, nullptr, "in.apk"},
        {{"-o", "out.x"}, 0, Out::Stream, Out::None, "", {}, nullptr, "in.lev"},
        {{"-t"}, 0, Out::None, Out::None, "", {}, nullptr, "in.apk"},
        {{"-c"}, 0, Out::None, Out::Stream, "", {}, nullptr, "in.lev"},
        // Long options by a start no other shares.
        {{"--dec", "--std", "in.apk"}, 0, Out::None, Out::Level, ""},
        {{"--verb", "--be", "in.lev", "out.x"}, 0, Out::Stream, Out::None, "apack: 'in.lev' -> 'out.x': 21 -> 14 bytes, "},
        // APACK_LEVEL: a bad value is refused where it would count, an option wins over it.
        {{"in.lev", "out.x"}, 1, Out::None, Out::None, "apack: APACK_LEVEL is 'best', not a level from 1 to 9\n",
         {}, nullptr, nullptr, "best"},
        {{"in.lev"}, 1, Out::None, Out::None, "apack: APACK_LEVEL is '0', not a level from 1 to 9\n", {}, nullptr, nullptr, "0"},
        {{"-9", "in.lev", "out.x"}, 0, Out::Stream, Out::None, "", {}, nullptr, nullptr, "best"},
        {{"-d", "in.apk", "out.x"}, 0, Out::Level, Out::None, "", {}, nullptr, nullptr, "10"},
        {{"in.lev", "out.x"}, 0, Out::Stream, Out::None, "", {}, nullptr, nullptr, ""},
    };
    const std::vector<std::string> fixture = {"bad.apk", "in.apk", "in.lev", "two.lev", "up.APK"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words) + (c.level ? std::string(" APACK_LEVEL=") + c.level : ""));
        TempDir dir;
        dir.Write("in.lev", level);
        dir.Write("two.lev", level);
        dir.Write("in.apk", stream);
        dir.Write("up.APK", stream);
        dir.Write("bad.apk", AsText(FromHex("41 A6 02 C0 00")));
        std::vector<std::string> expected = fixture;
        if (c.before) {
            dir.Write(c.before, "old");
            expected.push_back(c.before);
        }
        RunOptions options;
        if (c.input) options.stdinPath = dir / c.input, options.stdinPipe = true;
        ScopedVariable variable("APACK_LEVEL", c.level);
        ApackRun run = RunApack(dir, c.words, "", options);
        EXPECT_EQ(run.status, c.status);
        auto text = [&](Out kind) {
            return kind == Out::Stream ? stream : kind == Out::Level ? level : kind == Out::Old ? "old" : "";
        };
        EXPECT_EQ(dir.Has("out.x"), c.file != Out::None);
        if (c.file != Out::None) {
            EXPECT_EQ(dir.Has("out.x") ? dir.Read("out.x") : "(missing)", text(c.file));
            expected.push_back("out.x");
        }
        for (const auto& [name, holds] : c.made) {
            EXPECT_EQ(dir.Has(name) ? dir.Read(name) : "(missing)", text(holds)) << name;
            expected.push_back(name);
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(Entries(dir), expected);
        EXPECT_EQ(run.output, !c.words.empty() && c.words[0] == "-V" ? std::string("apack ") + PROJECT_VERSION_TEXT + "\n" : text(c.output));
        EXPECT_TRUE(run.errors.starts_with(c.errors)) << run.errors;
        if (*c.errors != '\0') EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        else EXPECT_EQ(run.errors, "");
        EXPECT_EQ(dir.Read("in.lev"), level);
        EXPECT_EQ(dir.Read("in.apk"), stream);
    }
}

// APACK_LEVEL gives the level when no option does, at every level: the stream is the one of that
// level, on an input where the levels differ.
TEST(ApackProgram, TakesItsLevelFromTheEnvironment) {
    Bytes data = MixedBytes(20000, 7);
    ASSERT_NE(apack::Compress(data, 1), apack::Compress(data, 6));
    TempDir dir;
    dir.Write("in.lev", AsText(data));
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        std::string value = std::to_string(level);
        ScopedVariable variable("APACK_LEVEL", value.c_str());
        for (std::vector<std::string> words : {std::vector<std::string>{"in.lev", "out.apk"}, {"-c", "in.lev"}}) {
            ApackRun run = RunApack(dir, words);
            ASSERT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(words[0] == "-c" ? run.output : dir.Read("out.apk"), AsText(apack::Compress(data, level)));
        }
        ApackRun wins = RunApack(dir, {"-6c", "in.lev"});
        EXPECT_EQ(wins.output, AsText(apack::Compress(data, 6)));
    }
}

// Runs apack in `dir` with standard input or standard output (`handle` 0 or 1) on a new pseudo-terminal,
// the other one on /dev/null and standard error in .errors. `typed` is written to the terminal first, as
// if typed. Gives what the terminal showed; a status of -2 when no pseudo-terminal can be made here.
TerminalRun RunOnTerminal(const TempDir& dir, const std::vector<std::string>& words, int handle,
                          const std::string& typed = "") {
    TerminalRun result;
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0) return result;
    if (grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        close(terminal);
        return result;
    }
    std::string name = ptsname(terminal);
    std::string program = ToolPath("apack");
    std::string errorsPath = dir / ".errors";
    // Made before fork: after it, the child calls nothing that allocates.
    std::vector<std::string> copies(words);
    std::vector<char*> argv{program.data()};
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int side = open(name.c_str(), O_RDWR | O_NOCTTY);
        int null = open("/dev/null", O_RDWR);
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (side < 0 || null < 0 || errors < 0 || dup2(handle == 0 ? side : null, 0) < 0 ||
            dup2(handle == 1 ? side : null, 1) < 0 || dup2(errors, 2) < 0 || chdir(dir.Path().c_str()) != 0) {
            _exit(126);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (!typed.empty() && write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
        ADD_FAILURE() << "cannot type on the terminal";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    int flags = fcntl(terminal, F_GETFL);
    fcntl(terminal, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) result.shown.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
    result.errors = dir.Read(".errors");
    std::filesystem::remove(dir / ".errors");
    return result;
}

// Compressed data is neither written to a terminal nor read from one, unless -f asks for it; plain
// data is written there.
TEST(ApackProgram, RefusesCompressedDataOnATerminal) {
    const std::string level = "#####\r\n#@$.#\r\n#####\r\n";
    const std::string written = "apack: compressed data not written to a terminal (-f writes it, -c names standard output)\n";
    const std::string read = "apack: compressed data not read from a terminal (-f reads it)\n";
    struct Case {
        std::vector<std::string> words;
        int handle;  // the one on the terminal
        int status;
        const char* errors;
        bool shows;       // the terminal shows the output
        bool createsOut;  // out.x is written
    } cases[] = {
        {{}, 0, 1, "apack: no file name; usage: apack [-1..-9] [-d|-t] [-cfkmqv] [-o FILE] [FILE...]  (- for standard input or output)\n", false, false},
        {{"-d"}, 0, 1, "apack: no file name; usage: apack [-1..-9] [-d|-t] [-cfkmqv] [-o FILE] [FILE...]  (- for standard input or output)\n", false, false},
        {{"-", "out.x"}, 0, 0, "", false, true},
        {{"in.lev", "-"}, 1, 1, written.c_str(), false, false},
        {{"-c", "in.lev"}, 1, 1, written.c_str(), false, false},
        {{"-9c", "in.lev"}, 1, 1, written.c_str(), false, false},
        {{"-d", "-", "out.x"}, 0, 1, read.c_str(), false, false},
        {{"-t", "-"}, 0, 1, read.c_str(), false, false},
        {{"-cf", "in.lev"}, 1, 0, "", true, false},
        {{"-dc", "in.apk"}, 1, 0, "", true, false},
        {{"-d", "-f", "-", "out.x"}, 0, 0, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        TempDir dir;
        dir.Write("in.lev", level);
        dir.Write("in.apk", AsText(apack::Compress(FromText(level))));
        // Ctrl-D: the end of what is typed, for a run that reads the terminal.
        TerminalRun run = RunOnTerminal(dir, c.words, c.handle, c.handle == 0 ? "\x04" : "");
        if (run.status == -2) GTEST_SKIP() << "no pseudo-terminal can be made here";
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(!run.shown.empty(), c.shows) << testing::PrintToString(run.shown);
        EXPECT_EQ(dir.Has("out.x"), c.createsOut);
        if (c.createsOut) {
            EXPECT_EQ(dir.Read("out.x"), "");
        }
    }
}

// Memory exhausted while compressing is an internal failure with a status of its own, not a failed
// input, and leaves no output.
TEST(ApackProgram, ExhaustedMemoryIsAnInternalFailure) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    TempDir dir;
    dir.Write("in.lev", AsText(RandomBytes(std::size_t{8} << 20, 3)));
    RunOptions limited;
    limited.addressSpaceLimit = std::int64_t{72} << 20;
    ApackRun run = RunApack(dir, {"in.lev", "out.apk"}, "", limited);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.errors, "apack: cannot convert 'in.lev': out of memory\n");
    EXPECT_FALSE(dir.Has("out.apk"));
#endif
}

}  // namespace
