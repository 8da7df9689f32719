// Device names and pipes as the tools' inputs and outputs, run with the .exe programs: only a file on
// disk or NUL is read, anything else is a file that is not there; a device that fails as an output
// ends the tool with a code of the table, never with a status that means something else. Each row
// checks the status, the console lines and that every input file is byte for byte as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fatal_report.h"
#include "platform/win32/text.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "windows_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string BuildBanner = "VLXBUILD v1.0 by Norvane";
const std::string PatchBanner = "VLXPATCH v1.0 by Norvane";
const std::string HeadBanner = "HEADCOPY v1.0 by Norvane";
const std::string NotFound = "\tError: File not found";
// The code of a system failure without a row in the codes table.
constexpr int SystemFailure = 199;

// The first lines of what a host program prints, which wine starts as it starts a Windows one: its
// standard output on a file (wine hands a host program no pipe), read until it holds that many lines
// (wine gives no process handle to wait on). False when the program cannot be started (not under
// wine) or prints fewer lines within 20 seconds.
bool HostLines(const std::string& program, const std::string& arguments, std::size_t lines, std::string& output) {
    TempDir dir;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(fs::path(dir / "output.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    std::string hostPath = "Z:" + program;
    for (char& c : hostPath) c = c == '/' ? '\\' : c;
    std::wstring line = platform::WideText("\"" + hostPath + "\" " + arguments);
    PROCESS_INFORMATION child{};
    BOOL started = CreateProcessW(platform::WideText(hostPath).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &child);
    CloseHandle(file);
    if (!started) return false;
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    for (int wait = 0; wait < 2000; ++wait) {
        output = dir.Read("output.txt");
        if (static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')) >= lines) return true;
        Sleep(10);
    }
    return false;
}

// Wine maps COM and LPT names to the machine's serial and parallel ports unless its prefix points
// them elsewhere. Before a row names a device, the prefix's port entries are checked by the build's
// own check (cmake/WinePorts.cmake, run by the host's cmake): every com and lpt entry, not only the
// nine named ones, for wine gives a port of the machine the next free number. Gives why not, or "".
std::string WhyPortsAreNotSafe() {
    const std::string prefix = SUITE_WINE_PREFIX;
    const std::string cmake = SUITE_HOST_CMAKE;
    if (prefix.empty() || cmake.empty()) return "no wine prefix or host cmake is known to this build";
    std::string arguments = "-DSUITE_WINE_PREFIX=" + prefix + " -P " + SUITE_SOURCE_DIR + "/cmake/WinePorts.cmake";
    std::string output;
    if (!HostLines(cmake, arguments, 1, output)) return "the host's cmake cannot be run (not under wine?)";
    std::string safe = "-- the wine prefix " + prefix + " names no port of the machine";
    if (!output.starts_with(safe + "\n")) return "the wine prefix may reach a port of the machine:\n" + output;
    return "";
}

#define SKIP_UNLESS_PORTS_ARE_SAFE()                                                        \
    do {                                                                                    \
        static const std::string why = WhyPortsAreNotSafe();                                \
        if (!why.empty()) GTEST_SKIP() << why << "; no row may name a device here";        \
    } while (false)

// Every regular file below the directory, by its name there, and its bytes.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        if (!entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), dir.Path()).generic_string()] = ReadFileBytes(entry.path().string());
    }
    return files;
}

// A pipe server of a name of its own while the row runs, so that the pipe's name opens as a device.
class PipeServer {
public:
    PipeServer()
        : name_("\\\\.\\pipe\\vlxtools-odd-files-" + std::to_string(GetCurrentProcessId())),
          pipe_(CreateNamedPipeW(platform::WideText(name_).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT,
                                 PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr)) {}
    ~PipeServer() {
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    HANDLE pipe_;
};

TEST(WindowsOddFiles, ABuildListTakesOnlyFilesAndNul) {
    SKIP_UNLESS_PORTS_ARE_SAFE();
    PipeServer pipe;
    ASSERT_TRUE(pipe.Made());
    TempDir dir;
    dir.Write("a.bin", "bytes");
    std::vector<std::string> devices = {"CON", "CONIN$", "CONOUT$", "COM1", "aux", "PRN", "LPT1.txt", pipe.Name()};
    std::string list = "a.bin\r\n";
    std::vector<std::string> lines = {BuildBanner, "Processing list.lst:", "- Adding a.bin to list"};
    for (const std::string& device : devices) {
        list += device + "\r\n";
        lines.insert(lines.end(), {"- Adding " + device + " to list", NotFound});
    }
    list += "NUL\r\n";
    dir.Write("list.lst", list);
    lines.insert(lines.end(), {"- Adding NUL to list", "Pre-processing header:", "- Offset 00000030h: a.bin (5 bytes)",
                               "- Offset 00000040h: NUL (0 bytes)", "Sorting files...", "Creating out.vlx...",
                               "Writing raw data: a.bin", "Writing raw data: NUL", "Done."});
    auto before = Snapshot(dir);
    RunResult run = RunTool("vlxbuild", {"list.lst", "out.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, CrLf(lines));
    std::string image = dir.Read("out.vlx");
    ASSERT_EQ(image.size(), 16384u);
    EXPECT_EQ(image.substr(0, 8), std::string("MFS\0\2\0\0\0", 8));
    EXPECT_EQ(image.substr(0x30, 5), "bytes");
    auto after = Snapshot(dir);
    after.erase("out.vlx");
    EXPECT_EQ(after, before);
}

TEST(WindowsOddFiles, ADeviceAsAnInputFailsAsAFileThatIsNotThere) {
    SKIP_UNLESS_PORTS_ARE_SAFE();
    PipeServer pipe;
    ASSERT_TRUE(pipe.Made());
    struct Case {
        std::string tool;
        std::vector<std::string> words;
        std::vector<std::string> lines;
        bool fatal;  // the lines, then the runtime error line with 002
        int status;
    };
    auto target = [](const std::string& offset) { return "Adding VLX to GAME.BIN at offset " + offset + ":"; };
    const std::vector<Case> cases = {
        {"vlxbuild", {"CON", "out.vlx"}, {BuildBanner, "Processing CON:"}, true, 2},
        {"vlxbuild", {"com1.lst", "out.vlx"}, {BuildBanner, "Processing com1.lst:"}, true, 2},
        {"vlxpatch", {"GAME.BIN", "100", "CONIN$"}, {PatchBanner, target("100")}, true, 2},
        {"vlxpatch", {"GAME.BIN", "100", "COM1"}, {PatchBanner, target("100")}, true, 2},
        {"vlxpatch", {"GAME.BIN", "100", pipe.Name()}, {PatchBanner, target("100")}, true, 2},
        // NUL stays an empty image: nothing to copy.
        {"vlxpatch", {"GAME.BIN", "100", "NUL"}, {PatchBanner, target("100"), "Applying VLX file: NUL ...", "Done."},
         false, 0},
        {"headcopy", {"CON", "DST.BIN", "10"}, {HeadBanner, "Error: file \"CON\" not found."}, false, 2},
        {"headcopy", {"LPT1", "DST.BIN", "10"}, {HeadBanner, "Error: file \"LPT1\" not found."}, false, 2},
        {"lvlcarve", {"aux.txt"}, {}, true, 2},
        {"lvlcarve", {"CONIN$"}, {}, true, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tool + " " + row.words.front() + " " + row.words.back());
        TempDir dir;
        dir.Write("GAME.BIN", std::string(1000, 'g'));
        dir.Write("DST.BIN", "an older destination");
        auto before = Snapshot(dir);
        RunResult run = RunTool(row.tool, row.words, dir.Path());
        if (row.fatal) {
            ExpectFatalStop(run, row.lines, row.status);
        } else {
            EXPECT_EQ(run.status, row.status);
            EXPECT_EQ(run.output, CrLf(row.lines));
        }
        EXPECT_EQ(Snapshot(dir), before) << "a file was written or changed";
    }
}

// apack and vlxinfo take the same rule: a device name is no input, refused before it is opened (the
// port was read, and apack ended 0 with an output made from nothing).
TEST(WindowsOddFiles, ADeviceIsNoInputOfTheToolsOfOurOwn) {
    SKIP_UNLESS_PORTS_ARE_SAFE();
    struct Case {
        std::string tool;
        std::vector<std::string> words;
        std::string device;
        int status;
    };
    const std::vector<Case> cases = {
        {"apack", {"COM1.APK", "x"}, "'COM1.APK'", 2},
        {"apack", {"AUX", "x"}, "'AUX'", 2},
        {"apack", {"LPT1.txt", "x"}, "'LPT1.txt'", 2},
        {"apack", {"-d", "com2.apk", "x"}, "'com2.apk'", 2},
        {"vlxinfo", {"list", "COM1.APK"}, "COM1.APK", 2},
        {"vlxinfo", {"levels", "COM1.APK"}, "COM1.APK", 2},
        {"vlxinfo", {"diff", "COM1.APK", "GAME.BIN"}, "COM1.APK", 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tool + " " + row.words.front() + " " + row.words.back());
        TempDir dir;
        dir.Write("GAME.BIN", std::string(1000, 'g'));
        auto before = Snapshot(dir);
        RunResult run = RunTool(row.tool, row.words, dir.Path());
        EXPECT_EQ(run.status, row.status);
        std::string said = row.tool == "apack" ? "apack: cannot read " + row.device + ": not a regular file\r\n"
                                               : "vlxinfo: " + row.device + ": not a regular file\r\n";
        EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
        EXPECT_EQ(Snapshot(dir), before) << "a file was written or changed";
    }
}

// A file on disk named through the device space (\\.\Z:\dir\a.bin) is that file, as an input as
// well as an output, to the five tools and to those of our own.
TEST(WindowsOddFiles, ADriveThroughTheDeviceSpaceNamesTheFileOnIt) {
    TempDir dir;
    dir.Write("GAME.BIN", std::string(1000, 'g'));
    dir.Write("SRC.BIN", "0123456789abcdef");
    dir.Write("IMG.VLX", "vlx");
    const std::string space = "\\\\.\\" + Backslashed(fs::absolute(dir.Path()).string()) + "\\";
    ASSERT_EQ(space.substr(5, 2), ":\\") << space;
    RunResult copy = RunTool("headcopy", {space + "SRC.BIN", space + "DST.BIN", "10"}, dir.Path());
    EXPECT_EQ(copy.status, 0) << copy.output;
    EXPECT_EQ(dir.Read("DST.BIN"), "0123456789");
    RunResult patch = RunTool("vlxpatch", {"GAME.BIN", "100", space + "IMG.VLX"}, dir.Path());
    EXPECT_EQ(patch.output, CrLf({PatchBanner, "Adding VLX to GAME.BIN at offset 100:",
                                  "Applying VLX file: " + space + "IMG.VLX ...", "Done."}));
    EXPECT_EQ(patch.status, 0);
    EXPECT_EQ(dir.Read("GAME.BIN").substr(100, 3), "vlx");
    RunResult pack = RunTool("apack", {space + "SRC.BIN", space + "SRC.APK"}, dir.Path());
    EXPECT_EQ(pack.status, 0) << pack.output;
    EXPECT_TRUE(dir.Has("SRC.APK"));
}

// A device that opens as an output but cannot do what a file does: its failure has a code of the
// table, never the usage status 1 that Windows' own error 1 would look like.
TEST(WindowsOddFiles, ADeviceAsAnOutputEndsWithACodeOfTheTable) {
    SKIP_UNLESS_PORTS_ARE_SAFE();
    struct Case {
        std::string tool;
        std::vector<std::string> words;  // "PIPE" stands for the pipe's name
        std::vector<std::string> lines;
        int code;
    };
    const std::vector<Case> cases = {
        // A pipe has no size: Windows says "incorrect function" (1).
        {"vlxpatch", {"PIPE", "100", "IMG.VLX"}, {PatchBanner, "Adding VLX to PIPE at offset 100:"}, SystemFailure},
        {"vlxbuild", {"list.lst", "PIPE"},
         {BuildBanner, "Processing list.lst:", "- Adding IMG.VLX to list", "Pre-processing header:",
          "- Offset 00000020h: IMG.VLX (3 bytes)", "Sorting files...", "Creating PIPE..."},
         SystemFailure},
        // No console to open here: its handle is a bad one (9).
        {"vlxpatch", {"CON", "100", "IMG.VLX"}, {PatchBanner, "Adding VLX to CON at offset 100:"}, 9},
        {"lvlmerge", {"con.bin"}, {}, 9},
    };
    for (const Case& row : cases) {
        PipeServer pipe;
        ASSERT_TRUE(pipe.Made());
        auto named = [&](std::string text) {
            if (auto at = text.find("PIPE"); at != std::string::npos) text.replace(at, 4, pipe.Name());
            return text;
        };
        std::vector<std::string> words;
        std::vector<std::string> lines;
        for (const std::string& word : row.words) words.push_back(named(word));
        for (const std::string& line : row.lines) lines.push_back(named(line));
        SCOPED_TRACE(row.tool + " " + words.front());
        TempDir dir;
        dir.Write("IMG.VLX", "vlx");
        dir.Write("list.lst", "IMG.VLX\r\n");
        auto before = Snapshot(dir);
        ExpectFatalStop(RunTool(row.tool, words, dir.Path()), lines, row.code);
        EXPECT_EQ(Snapshot(dir), before) << "a file was written or changed";
    }
}

}  // namespace
