// The check of the test wine prefix's port entries (cmake/WinePorts.cmake run alone), on prefixes
// laid out here: it passes only when no com or lpt entry can reach a port of the machine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

// A prefix as the configure step leaves it: COM1 to COM9 and LPT1 to LPT9 linked to /dev/null, every
// other number up to 256 held by an empty directory.
void SafePrefix(const TempDir& dir) {
    fs::create_directories(dir / "dosdevices");
    fs::create_directory_symlink("../drive_c", dir / "dosdevices/c:");
    for (const char* kind : {"com", "lpt"}) {
        for (int number = 1; number <= 256; ++number) {
            fs::path entry = fs::path(dir / "dosdevices") / (kind + std::to_string(number));
            if (number <= 9) {
                fs::create_symlink("/dev/null", entry);
            } else {
                fs::create_directory(entry);
            }
        }
    }
}

void Replace(const TempDir& dir, const std::string& name, const std::string& target) {
    fs::path entry = fs::path(dir / "dosdevices") / name;
    fs::remove(entry);
    fs::create_symlink(target, entry);
}

RunResult Check(const TempDir& dir) {
    return RunProgram(SUITE_CMAKE, {"-DSUITE_WINE_PREFIX=" + dir.Path(), "-P", SUITE_SOURCE_DIR "/cmake/WinePorts.cmake"},
                      dir.Path());
}

TEST(WinePorts, TheCheckFailsForEveryEntryThatCanReachAPort) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        std::string named;  // what the check's line names
    };
    const Case cases[] = {
        // The number wine gives the machine's serial port after the nine named ones.
        {"a host port after the named ones", [](const TempDir& dir) { Replace(dir, "com10", "/dev/ttyS0"); },
         "com10 -> /dev/ttyS0"},
        {"a named port", [](const TempDir& dir) { Replace(dir, "lpt3", "/dev/lp0"); }, "lpt3 -> /dev/lp0"},
        {"the last number", [](const TempDir& dir) { Replace(dir, "com256", "/dev/ttyUSB0"); }, "com256 -> /dev/ttyUSB0"},
        // A free number is where wine links a port of the machine at its next start.
        {"a free number", [](const TempDir& dir) { fs::remove(dir / "dosdevices/lpt77"); },
         "lpt77 is not held by an empty directory"},
        // Without its link, wine reaches the machine's port of a named number by itself.
        {"a named port without its link", [](const TempDir& dir) { fs::remove(dir / "dosdevices/com1"); },
         "com1 is no link to /dev/null"},
        {"a held number with something in it",
         [](const TempDir& dir) { fs::create_symlink("/dev/ttyS0", dir / "dosdevices/com12/port"); },
         "com12 is not held by an empty directory"},
        {"an entry past the last", [](const TempDir& dir) { fs::create_symlink("/dev/ttyS1", dir / "dosdevices/com300"); },
         "com300 is no port entry of wine's"},
    };
    {
        TempDir dir;
        SafePrefix(dir);
        RunResult safe = Check(dir);
        EXPECT_EQ(safe.status, 0);
        EXPECT_EQ(safe.output, "-- the wine prefix " + dir.Path() + " names no port of the machine\n");
    }
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        SafePrefix(dir);
        row.change(dir);
        RunResult run = Check(dir);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(row.named), std::string::npos) << run.output;
    }
}

}  // namespace
