// Fixture helpers of the failure matrix.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "matrix.h"

// Builds the closures that the rows of the failure matrix are made of: a Setup works on the files
// of the row's TempDir, a Making adjusts the RunOptions of its run. Arguments are captured by
// value, so a closure stays valid long after its factory returned. The test calls a row's setup
// before its options, which lets AsNobody change the modes of files the setup made. Checks such as
// PrefixOf or Absent have the Setup type as well, but they inspect what the run left behind.
void OpenToNobody(const TempDir& dir) {
    chmod(dir.Path().c_str(), 0777);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (entry.is_directory()) chmod(entry.path().c_str(), 0777);
    }
}

// Adapts a function that needs nothing but the options to the Making signature by dropping the
// directory.
Making Options(std::function<void(RunOptions&)> set) {
    return [set](const TempDir&, RunOptions& options) { set(options); };
}

// Chains two setups on one directory. An ASSERT_* returns only from the lambda it stands in, so
// the failure of the first has to be asked for before the second runs.
Setup Then(Setup first, Setup second) {
    return [first, second](const TempDir& dir) {
        first(dir);
        // A fixture that failed to be made stops the row (the helpers use ASSERT_*).
        if (!testing::Test::HasFatalFailure()) second(dir);
    };
}

Setup Fifo(const std::string& name) {
    return [name](const TempDir& dir) { ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0); };
}

Setup Socket(const std::string& name) {
    return [name](const TempDir& dir) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = dir / name;
        // The comparison is strict because copy writes no terminator: at least one byte of the
        // zeroed address must remain after the path. With the 108 bytes Linux gives sun_path, a
        // path of 107 fits and one of 108 stops the row.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        // EXPECT, not ASSERT, so that a failed bind still reaches close. Closing the descriptor
        // leaves the bound name in the directory, as a socket file nobody listens on.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    };
}

Setup LinkTo(const std::string& name, const std::string& target) {
    return [=](const TempDir& dir) { ASSERT_EQ(symlink(target.c_str(), (dir / name).c_str()), 0); };
}

Setup Terminal(const std::string& name) {
    return [name](const TempDir& dir) {
        // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_CLOEXEC
        // keeps this master side out of programs started later.
        int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(grantpt(terminal), 0);
        ASSERT_EQ(unlockpt(terminal), 0);
        // Left open: the terminal must outlive the run, as a terminal window would.
        ASSERT_EQ(symlink(ptsname(terminal), (dir / name).c_str()), 0);
    };
}

Making ReadOnlyMount(const std::string& subdirectory) {
    return [subdirectory](const TempDir& dir, RunOptions& options) {
        // An empty subdirectory stands for the whole directory of the row.
        options.readOnlyDir = subdirectory.empty() ? dir.Path() : dir / subdirectory;
    };
}

Making AsNobody() {
    return [](const TempDir& dir, RunOptions& options) {
        if (geteuid() != 0) {
            // Run by a user, who cannot drop to another: the files become read-only for their owner.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
                using std::filesystem::perms;
                constexpr perms AnyWrite = perms::owner_write | perms::group_write | perms::others_write;
                // Directories keep their modes, so here the run can still create new files; only
                // writing to existing ones is refused. A file of mode 0644 becomes 0444.
                if (!entry.is_regular_file()) continue;
                std::filesystem::permissions(entry.path(), AnyWrite, std::filesystem::perm_options::remove);
            }
            return;
        }
        // Only directories are opened up; each file keeps its own mode, which then decides what
        // the other user may do with it.
        OpenToNobody(dir);
        options.uid = NobodyUid;
    };
}

Making Signal(int signal, bool group) {
    return Options([signal, group](RunOptions& o) {
        o.signalWhenBlocked = signal;
        o.signalProcessGroup = group;
    });
}

Making SignalWhileOpening(const std::string& name, int signal) {
    return Options([name, signal](RunOptions& o) {
        o.leasedFile = name;
        o.signalWhenBlocked = signal;
    });
}

Making ShrinksWhenRead(const std::string& name, long size) {
    return Options([name, size](RunOptions& o) {
        o.shrinkFile = name;
        o.shrinkTo = size;
    });
}

Making SignalWhileWriting(int signal) {
    return Options([signal](RunOptions& o) {
        // Narrows the wait of signalWhenBlocked to the calls listed below.
        o.signalWhenBlocked = signal;
        // A file write blocks in write; console text waits for its reader in ppoll.
        o.blockedInSyscalls = {SYS_write, SYS_ppoll};
    });
}

Making WithoutHandles(std::vector<int> handles) {
    return Options([handles](RunOptions& o) { o.closedHandles = handles; });
}

Making SignalWithStalledReader(int signal) {
    // Reuses the signal and the system calls of SignalWhileWriting, then adds the stalled reader
    // on top.
    Making writing = SignalWhileWriting(signal);
    return [writing](const TempDir& dir, RunOptions& o) {
        writing(dir, o);
        o.stalledReader = true;
    };
}

Making SignalJustAfterConsoleWrite(int signal, const std::string& log, const std::string& text, int count) {
    return [=](const TempDir& dir, RunOptions& o) {
        // An absolute log, such as a device under /dev, is taken as it is; any other name lands in
        // the row's directory.
        o.stdoutPath = log.starts_with("/") ? log : dir / log;
        o.shimSignal = signal;
        o.shimText = text;
        o.shimCount = count;
    };
}

Setup PrefixOf(const std::string& name, const std::string& complete) {
    return [=](const TempDir& dir) {
        std::string bytes = dir.Read(name);
        // Needs its own check, since an empty text is a prefix of everything and would pass the
        // next line.
        EXPECT_FALSE(bytes.empty()) << name << " is empty";
        EXPECT_TRUE(complete.starts_with(bytes)) << name << " is no prefix of the complete text";
    };
}

Setup CutImage(const std::string& name, long size) {
    return [=](const TempDir& dir) {
        std::string bytes = dir.Read(name);
        // A negative size means that the length is not checked.
        if (size >= 0) {
            EXPECT_EQ(bytes.size(), static_cast<std::size_t>(size));
        }
        // Compares as many zero bytes as the file has, up to four: a file of 2 bytes must be two
        // zeros, and an empty one passes.
        EXPECT_EQ(bytes.substr(0, 4), std::string(std::min<std::size_t>(bytes.size(), 4), '\0'))
            << name << " begins with the magic of a complete image";
    };
}

Setup Absent(const std::string& name) {
    return [name](const TempDir& dir) { EXPECT_FALSE(dir.Has(name)) << name << " was created"; };
}

Setup Shorter(const std::string& name, std::size_t complete, const std::string& head) {
    return [=](const TempDir& dir) {
        std::string bytes = dir.Read(name);
        EXPECT_LT(bytes.size(), complete) << name << " looks complete";
        // Both sides are cut to the shorter length: with a head of 8 bytes and a file of 3, the
        // first 3 are compared.
        EXPECT_EQ(bytes.substr(0, head.size()), head.substr(0, bytes.size()));
    };
}
