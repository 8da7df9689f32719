// The outputs of the tools of our own, seen from outside: one table of output kinds, each written by
// apack, vlxinfo map --svg and vlxinfo deps -o alike, whole, cut by a file size limit and ended by a
// signal; the temporary nobody else can read while it is written; and the inputs that are refused.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "test_bytes.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

// A tool run that writes one output, and the inputs it reads, made in a directory.
struct Writer {
    const char* name;
    std::function<void(const TempDir&)> setUp;
    std::function<std::vector<std::string>(const std::string&)> words;
    int failedStatus;    // the status of an output not written
    const char* marker;  // the start of its temporary's name
};

std::vector<Writer> Writers() {
    return {
        {"apack",
         [](const TempDir& dir) {
             // Bytes that do not compress, so the output passes the limit.
             dir.Write("in.lev", SeededBytes(20000, 7));
             fs::permissions(dir / "in.lev", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         },
         [](const std::string& out) { return std::vector<std::string>{"-f", "in.lev", out}; }, 3, ".apack-"},
        {"vlxinfo map --svg",
         [](const TempDir& dir) {
             dir.Write("a.bin", SeededBytes(40000, 3));
             dir.Write("B.LST", "a.bin\r\n");
             ASSERT_EQ(RunTool("vlxbuild", {"B.LST", "D.VLX"}, dir.Path()).status, 0);
         },
         [](const std::string& out) { return std::vector<std::string>{"map", "D.VLX", "--svg", out}; }, 2, ".vlxinfo-"},
        {"vlxinfo deps -o",
         [](const TempDir& dir) {
             std::string list;
             for (int i = 0; i < 200; ++i) list += "FILE" + std::to_string(i) + ".BIN\r\n";
             dir.Write("B.LST", list);
         },
         [](const std::string& out) { return std::vector<std::string>{"deps", "B.LST", "D.VLX", "-o", out}; }, 2,
         ".vlxinfo-"},
    };
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

enum class Ending { Complete, Cut, Signal };
constexpr const char* EndingNames[] = {"complete", "cut by RLIMIT_FSIZE", "ended by SIGTERM"};

RunOptions OptionsFor(Ending ending) {
    RunOptions options;
    if (ending == Ending::Cut) {
        options.fileSizeLimit = 1000;
        // As a shell that ignores it starts the tool: the limit is a failed write.
        options.ignoredSignals = {SIGXFSZ};
    } else if (ending == Ending::Signal) {
        // Right after the first block handed to any file the tool writes.
        options.shimSignal = SIGTERM;
        options.shimFile = "/";
    }
    return options;
}

const std::string Old = "old contents\n";
constexpr fs::perms OldMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// An output kind: what is at OUT before the run, and what must hold after it.
struct Kind {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // gives the output operand
    // Checks the directory after a run that wrote `expected` (complete) or was cut or ended.
    std::function<void(const TempDir&, const RunResult&, const Writer&, Ending, const std::string&)> check;
};

void ExpectKept(const RunResult& run, const Writer& writer, Ending ending) {
    if (ending == Ending::Signal) {
        EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status;
    } else {
        EXPECT_EQ(run.status, writer.failedStatus);
    }
}

// A replaced file holds the complete output after a complete run, and what it held before after any
// other; its mode stays.
void ExpectWholeOrOld(const TempDir& dir, const std::string& file, const RunResult& run, const Writer& writer, Ending ending,
                      const std::string& expected) {
    if (ending == Ending::Complete) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(dir.Read(file), expected);
    } else {
        ExpectKept(run, writer, ending);
        EXPECT_EQ(dir.Read(file), Old);
    }
    EXPECT_EQ(fs::status(dir / file).permissions(), OldMode);
}

std::vector<Kind> Kinds() {
    return {
        {"regular file",
         [](const TempDir& dir) {
             dir.Write("OUT", Old);
             fs::permissions(dir / "OUT", OldMode);
             return std::string("OUT");
         },
         [](const TempDir& dir, const RunResult& run, const Writer& writer, Ending ending, const std::string& expected) {
             ExpectWholeOrOld(dir, "OUT", run, writer, ending, expected);
         }},
        {"link to a regular file elsewhere",
         [](const TempDir& dir) {
             fs::create_directory(dir / "sub");
             dir.Write("sub/real", Old);
             fs::permissions(dir / "sub/real", OldMode);
             fs::create_symlink("sub/real", dir / "OUT");
             return std::string("OUT");
         },
         [](const TempDir& dir, const RunResult& run, const Writer& writer, Ending ending, const std::string& expected) {
             ExpectWholeOrOld(dir, "sub/real", run, writer, ending, expected);
             // Replaced beside its target: the link stays, nothing else appears there.
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "OUT")));
             EXPECT_EQ(Entries(dir / "sub"), std::vector<std::string>{"real"});
         }},
        {"dangling link",
         [](const TempDir& dir) {
             fs::create_symlink("nowhere/x", dir / "OUT");
             return std::string("OUT");
         },
         [](const TempDir& dir, const RunResult& run, const Writer& writer, Ending ending, const std::string& expected) {
             if (ending == Ending::Complete) {
                 EXPECT_EQ(run.status, 0);
                 EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "OUT")));
                 EXPECT_EQ(dir.Read("OUT"), expected);
             } else {
                 ExpectKept(run, writer, ending);
                 EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "OUT")));
             }
             // Never followed to make a file where it points.
             EXPECT_FALSE(dir.Has("nowhere"));
         }},
        {"new name",
         [](const TempDir&) { return std::string("OUT"); },
         [](const TempDir& dir, const RunResult& run, const Writer& writer, Ending ending, const std::string& expected) {
             if (ending == Ending::Complete) {
                 EXPECT_EQ(run.status, 0);
                 EXPECT_EQ(dir.Read("OUT"), expected);
             } else {
                 ExpectKept(run, writer, ending);
                 EXPECT_FALSE(dir.Has("OUT"));
             }
         }},
        {"FIFO",
         [](const TempDir& dir) {
             EXPECT_EQ(::mkfifo((dir / "OUT").c_str(), 0600), 0) << std::strerror(errno);
             return std::string("OUT");
         },
         [](const TempDir& dir, const RunResult& run, const Writer&, Ending ending, const std::string&) {
             // Written in place: a file size limit does not apply to it.
             if (ending == Ending::Signal) {
                 EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status;
             } else {
                 EXPECT_EQ(run.status, 0);
             }
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "OUT")));
         }},
        {"/dev/null",
         [](const TempDir&) { return std::string("/dev/null"); },
         [](const TempDir&, const RunResult& run, const Writer&, Ending ending, const std::string&) {
             if (ending == Ending::Signal) {
                 EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status;
             } else {
                 EXPECT_EQ(run.status, 0);
             }
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
        {"/dev/full",
         [](const TempDir&) { return std::string("/dev/full"); },
         [](const TempDir&, const RunResult& run, const Writer& writer, Ending, const std::string&) {
             // The signal comes only after a block was taken: a full device may refuse the first one.
             if (run.signal != SIGTERM) {
                 EXPECT_EQ(run.status, writer.failedStatus);
             }
         }},
        {"directory",
         [](const TempDir& dir) {
             fs::create_directory(dir / "OUT");
             return std::string("OUT");
         },
         [](const TempDir& dir, const RunResult& run, const Writer& writer, Ending, const std::string&) {
             // Refused before anything is written, so no signal comes either.
             EXPECT_EQ(run.status, writer.failedStatus);
             EXPECT_TRUE(fs::is_directory(dir / "OUT"));
             EXPECT_TRUE(fs::is_empty(dir / "OUT"));
         }},
    };
}

// What the writer writes to a fresh name.
std::string ExpectedOutput(const Writer& writer) {
    TempDir dir;
    writer.setUp(dir);
    EXPECT_EQ(RunTool(writer.name == std::string("apack") ? "apack" : "vlxinfo", writer.words("REF"), dir.Path()).status, 0);
    return dir.Read("REF");
}

const char* Program(const Writer& writer) { return writer.name == std::string("apack") ? "apack" : "vlxinfo"; }

TEST(OwnOutputs, EveryKindIsWrittenAsOnePolicySaysByEveryWriter) {
    for (const Writer& writer : Writers()) {
        std::string expected = ExpectedOutput(writer);
        ASSERT_GT(expected.size(), 1000u) << writer.name << ": the output must pass the file size limit";
        for (const Kind& kind : Kinds()) {
            for (Ending ending : {Ending::Complete, Ending::Cut, Ending::Signal}) {
                SCOPED_TRACE(std::string(writer.name) + ", " + kind.name + ", " + EndingNames[static_cast<int>(ending)]);
                TempDir dir;
                writer.setUp(dir);
                std::string out = kind.make(dir);
                std::vector<std::string> before = Entries(dir.Path());
                std::string read;
                std::thread reader;
                if (fs::is_fifo(fs::symlink_status(dir / "OUT"))) {
                    reader = std::thread([&] {
                        std::ifstream in(dir / "OUT", std::ios::binary);
                        std::ostringstream bytes;
                        bytes << in.rdbuf();
                        read = bytes.str();
                    });
                }
                RunResult run = RunTool(Program(writer), writer.words(out), dir.Path(), OptionsFor(ending));
                if (reader.joinable()) {
                    // A writer that ended before it opened the FIFO leaves the reader waiting.
                    if (run.status != 0) {
                        int fd = ::open((dir / "OUT").c_str(), O_WRONLY | O_NONBLOCK);
                        if (fd >= 0) ::close(fd);
                    }
                    reader.join();
                    if (ending != Ending::Signal) {
                        EXPECT_EQ(read, expected);
                    }
                }
                kind.check(dir, run, writer, ending, expected);
                // No temporary is left, and no other name appears.
                std::vector<std::string> after = Entries(dir.Path());
                if (ending == Ending::Complete && !std::count(before.begin(), before.end(), "OUT") && run.status == 0 &&
                    out == "OUT") {
                    before.push_back("OUT");
                    std::sort(before.begin(), before.end());
                }
                EXPECT_EQ(after, before);
            }
        }
    }
}

// The pid of the process that holds the file open, or 0.
pid_t HolderOf(const std::string& path) {
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return 0;
    pid_t found = 0;
    while (dirent* entry = ::readdir(processes)) {
        std::string fdDir = std::string("/proc/") + entry->d_name + "/fd";
        std::error_code code;
        for (fs::directory_iterator fd(fdDir, code), end; !code && fd != end; fd.increment(code)) {
            if (fs::read_symlink(fd->path(), code) == path) found = static_cast<pid_t>(std::atoi(entry->d_name));
        }
        if (found != 0) break;
    }
    ::closedir(processes);
    return found;
}

// Whether the unprivileged user can open the file for reading (an errno, 0 when it can).
int OpenAsNobody(const std::string& path) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        int fd = ::open(path.c_str(), O_RDONLY);
        ::_exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OwnOutputs, NobodyElseCanReadTheTemporaryWhileItIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to read as another user";
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        writer.setUp(dir);
        // The whole path must be open to the other user, as a shared directory is.
        fs::permissions(dir.Path(), fs::perms::all);
        if (OpenAsNobody(dir.Path()) == 255) GTEST_SKIP() << "cannot become an unprivileged user here";
        // A private output: apack's takes the mode of its input.
        dir.Write("OUT", Old);
        fs::permissions(dir / "OUT", fs::perms::owner_read | fs::perms::owner_write);
        if (dir.Has("in.lev")) fs::permissions(dir / "in.lev", fs::perms::owner_read | fs::perms::owner_write);
        // The writer stops itself right after its first block goes to the temporary.
        RunOptions options;
        options.shimSignal = SIGSTOP;
        options.shimFile = writer.marker;
        RunResult run;
        std::thread tool([&] { run = RunTool(Program(writer), writer.words("OUT"), dir.Path(), options); });
        std::string temporary;
        pid_t holder = 0;
        for (int wait = 0; wait < 2000 && holder == 0; ++wait) {
            for (const std::string& name : Entries(dir.Path())) {
                if (name.starts_with(writer.marker)) temporary = dir / name;
            }
            if (!temporary.empty()) holder = HolderOf(temporary);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (holder == 0) {
            ADD_FAILURE() << "no temporary seen";
        } else {
            // Stopped once the first block is written (a stopped process shows "T").
            std::string state;
            for (int wait = 0; wait < 2000 && state.find(") T") == std::string::npos; ++wait) {
                std::ifstream stat("/proc/" + std::to_string(holder) + "/stat");
                std::getline(stat, state);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(fs::status(temporary).permissions(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(OpenAsNobody(temporary), EACCES);
            ::kill(holder, SIGCONT);
        }
        tool.join();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(fs::status(dir / "OUT").permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_NE(dir.Read("OUT"), Old);
    }
}

// A FIFO that a writer fills with `bytes` once a reader opens it, never blocking itself: an input
// that a tool which opens it reads to its end.
class FedFifo {
public:
    FedFifo(const std::string& path, std::string bytes) : path_(path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
        writer_ = std::thread([this, bytes] {
            while (!done_) {
                int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::fcntl(fd, F_SETFL, 0);
                    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~FedFifo() {
        done_ = true;
        writer_.join();
    }

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::thread writer_;
};

TEST(OwnInputs, OnlyARegularFileOrStandardInputIsRead) {
    TempDir dir;
    dir.Write("a.txt", "alpha");
    ASSERT_EQ(RunTool("apack", {"a.txt", "a.apk"}, dir.Path()).status, 0);
    dir.Write("B.LST", "a.txt\r\n");
    ASSERT_EQ(RunTool("vlxbuild", {"B.LST", "D.VLX"}, dir.Path()).status, 0);
    struct Row {
        const char* input;    // a FIFO fed with a valid input, or a device
        std::string fedWith;  // for the FIFO
        std::vector<std::string> words;
        std::string said;
    };
    const Row rows[] = {
        {"fifo", "alpha", {"apack", "fifo", "out.apk"}, "apack: cannot read 'fifo': not a regular file\n"},
        {"fifo", dir.Read("a.apk"), {"apack", "-d", "fifo", "out.lev"}, "apack: cannot read 'fifo': not a regular file\n"},
        {"/dev/zero", "", {"apack", "/dev/zero", "out.apk"}, "apack: cannot read '/dev/zero': not a regular file\n"},
        {"fifo", dir.Read("D.VLX"), {"vlxinfo", "list", "fifo"}, "vlxinfo: fifo: not a regular file\n"},
        {"/dev/zero", "", {"vlxinfo", "list", "/dev/zero"}, "vlxinfo: /dev/zero: not a regular file\n"},
        {"fifo", dir.Read("a.apk"), {"vlxinfo", "levels", "fifo"}, "vlxinfo: fifo: not a regular file\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words[0] + " " + row.words[1] + " " + row.words[2]);
        std::optional<FedFifo> fifo;
        if (std::string(row.input) == "fifo") fifo.emplace(dir / "fifo", row.fedWith);
        std::vector<std::string> words(row.words.begin() + 1, row.words.end());
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", ToolPath(row.words[0])};
        shell.insert(shell.end(), words.begin(), words.end());
        RunResult run = RunProgram("/bin/sh", shell, dir.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, row.said);
        EXPECT_FALSE(dir.Has("out.apk") || dir.Has("out.lev"));
        fifo.reset();
        fs::remove(dir / "fifo");
    }
}

TEST(OwnInputs, ALevelFileCutWhileApackReadsItIsRefused) {
    TempDir dir;
    dir.Write("in.lev", SeededBytes(5000, 2));
    RunOptions options;
    options.shrinkFile = "in.lev";
    options.shrinkTo = 1000;
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", ToolPath("apack"), "in.lev", "in.apk"};
    RunResult run = RunProgram("/bin/sh", shell, dir.Path(), options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "apack: cannot read 'in.lev': file size changed while it was read\n");
    EXPECT_FALSE(dir.Has("in.apk"));
}

TEST(OwnInputs, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    dir.Write("a.txt", "alpha");
    dir.Write("B.LST", "a.txt\r\n");
    ASSERT_EQ(RunTool("vlxbuild", {"B.LST", "DATA.VLX"}, dir.Path()).status, 0);
    fs::create_symlink("DATA.VLX", dir / "LINK.VLX");
    std::string image = dir.Read("DATA.VLX");
    struct Row {
        std::vector<std::string> words;
        std::string stdinPath;
        std::string said;
    };
    const Row rows[] = {
        {{"deps", "B.LST", "DATA.VLX", "-o", "DATA.VLX"}, "", "vlxinfo: DATA.VLX: is DATA.VLX, the target of the rule; nothing written\n"},
        {{"deps", "B.LST", "DATA.VLX", "-o", "LINK.VLX"}, "", "vlxinfo: LINK.VLX: is DATA.VLX, the target of the rule; nothing written\n"},
        {{"map", "-", "--svg", "DATA.VLX"}, "DATA.VLX", "vlxinfo: DATA.VLX: is the input itself; nothing written\n"},
        {{"map", "-", "--svg", "LINK.VLX"}, "DATA.VLX", "vlxinfo: LINK.VLX: is the input itself; nothing written\n"},
        {{"map", "LINK.VLX", "--svg", "DATA.VLX"}, "", "vlxinfo: DATA.VLX: is the input itself; nothing written\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words[0] + " " + row.words[1] + " ... " + row.words.back());
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", ToolPath("vlxinfo")};
        shell.insert(shell.end(), row.words.begin(), row.words.end());
        RunOptions options;
        if (!row.stdinPath.empty()) options.stdinPath = dir / row.stdinPath;
        RunResult run = RunProgram("/bin/sh", shell, dir.Path(), options);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, row.said);
        EXPECT_EQ(dir.Read("DATA.VLX"), image);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "LINK.VLX")));
    }
}

}  // namespace
