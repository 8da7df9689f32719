// The image builder run end to end: console lines and image bytes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "temp_dir.h"
#include "test_bytes.h"
#include "tool_runner.h"

namespace {

// The builder is run on small lists, and its console lines and image bytes are compared with
// values worked out by hand. An image starts with a magic of 4 bytes and a count of 4, followed by
// directory entries of 18 bytes: a padded name of 12, an offset and a 16-bit size. File data
// follows from a multiple of 16, and zeros fill the image up to a multiple of 16384. This helper
// builds one such entry, and the tests put it where they expect it.
std::string DirEntry(const std::string& name12, std::uint32_t offset, std::uint16_t size) {
    return name12 + Le32(offset) + Le16(size);
}
// Places bytes at an offset of an image of zeros.
void Put(std::string& image, std::size_t offset, const std::string& bytes) { image.replace(offset, bytes.size(), bytes); }

TEST(VlxBuild, PrintsBannerAndUsageForTooFewWords) {
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"list.txt"}}) {
        TempDir dir;
        RunResult run = RunTool("vlxbuild", words, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, CrLf({"VLXBUILD v1.0 by Norvane", "USAGE: VLXBUILD <listfile> <file.VLX>"}));
    }
}

TEST(VlxBuild, WritesDataInListOrderAndTheDirectoryInNameOrder) {
    TempDir dir;
    // Empty lines and lines that start with a slash name no file.
    dir.Write("list.txt", "B.BIN\r\n/ a comment\r\n\r\nA.BIN\r\n");
    dir.Write("B.BIN", "bbbbbbbbbb");
    dir.Write("A.BIN", "aaaaaaaaaa");
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx", "ignored"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    // Two entries end at 8 + 2 * 18 = 44, so the data starts at 48 (30h). B.BIN ends at 58 and
    // A.BIN starts at 64 (40h). Offsets are given out in list order before the sort; the data is
    // then written in name order at those offsets.
    EXPECT_EQ(run.output, CrLf({"VLXBUILD v1.0 by Norvane", "Processing list.txt:", "- Adding B.BIN to list",
                                "- Adding A.BIN to list", "Pre-processing header:",
                                "- Offset 00000030h: B.BIN (10 bytes)", "- Offset 00000040h: A.BIN (10 bytes)",
                                "Sorting files...", "Creating out.vlx...", "Writing raw data: A.BIN",
                                "Writing raw data: B.BIN", "Done."}));
    std::string expected(16384, '\0');
    // The length 4 is needed because a string made from the bare literal would end before the zero
    // byte.
    Put(expected, 0, std::string("MFS\0", 4) + Le32(2) + DirEntry("A       .BIN", 64, 10) +
                         DirEntry("B       .BIN", 48, 10));
    Put(expected, 48, "bbbbbbbbbb");
    Put(expected, 64, "aaaaaaaaaa");
    EXPECT_EQ(dir.Read("out.vlx"), expected);
}

TEST(VlxBuild, WritesAnEmptyImageForAListWithoutPaths) {
    for (const char* list : {"", "\r\n/only comments\r\n\r\n", "/x\n\n"}) {
        TempDir dir;
        dir.Write("list.txt", list);
        RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, CrLf({"VLXBUILD v1.0 by Norvane", "Processing list.txt:", "Pre-processing header:",
                                    "Sorting files...", "Creating out.vlx...", "Done."}));
        // Even without entries the image fills one bank. The count is 0, so the magic is all that
        // differs from zeros.
        std::string expected(16384, '\0');
        Put(expected, 0, std::string("MFS\0", 4));
        EXPECT_EQ(dir.Read("out.vlx"), expected);
    }
}

TEST(VlxBuild, ReadsListsWithLinuxLineEndsAndBackslashPaths) {
    TempDir dir;
    mkdir((dir / "art").c_str(), 0755);
    dir.Write("art/World.bin", std::string(100, 'w'));
    // The listed path differs from the file on disk in its separator and its case, and must still
    // find it. The console shows the path as listed.
    dir.Write("list.txt", "art\\WORLD.BIN\n");
    RunResult run = RunTool("vlxbuild", {"list.txt", "OUT.VLX"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("- Offset 00000020h: art\\WORLD.BIN (100 bytes)\r\n"), std::string::npos) << run.output;
    std::string image = dir.Read("OUT.VLX");
    ASSERT_EQ(image.size(), 16384u);
    EXPECT_EQ(image.substr(8, 18), DirEntry("WORLD   .BIN", 32, 100));
    // One entry ends at 26 and the data starts at 32; the gap must be zeros.
    EXPECT_EQ(image.substr(26, 6), std::string(6, '\0'));
    EXPECT_EQ(image.substr(32, 100), std::string(100, 'w'));
    EXPECT_EQ(image.substr(132), std::string(16384 - 132, '\0'));
}

TEST(VlxBuild, ReportsUnusablePathsAndGoesOn) {
    TempDir dir;
    dir.Write("one.bin", "1");
    dir.Write("three.bin", "333");
    mkdir((dir / "folder").c_str(), 0755);
    dir.Write("locked.bin", "L");
    chmod((dir / "locked.bin").c_str(), 0444);
    // The line " /x" starts with a space, so it is a path and not a comment. A directory is
    // reported like a missing file.
    dir.Write("list.txt", "one.bin\r\nmissing.bin\r\nfolder\r\n /x\r\nthree.bin\r\nlocked.bin\r\n");
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    // Just the three files found get entries: 8 + 3 * 18 = 62, so the data starts at 40h. Counting
    // the rejected paths too would move it.
    EXPECT_EQ(run.output,
              CrLf({"VLXBUILD v1.0 by Norvane", "Processing list.txt:", "- Adding one.bin to list",
                    "- Adding missing.bin to list", "\tError: File not found", "- Adding folder to list",
                    "\tError: File not found", "- Adding  /x to list", "\tError: File not found",
                    "- Adding three.bin to list", "- Adding locked.bin to list", "Pre-processing header:",
                    "- Offset 00000040h: one.bin (1 bytes)", "- Offset 00000050h: three.bin (3 bytes)",
                    "- Offset 00000060h: locked.bin (1 bytes)", "Sorting files...", "Creating out.vlx...",
                    "Writing raw data: locked.bin", "Writing raw data: one.bin", "Writing raw data: three.bin",
                    "Done."}));
    std::string image = dir.Read("out.vlx");
    EXPECT_EQ(image.substr(0x40, 1), "1");
    EXPECT_EQ(image.substr(0x50, 3), "333");
    EXPECT_EQ(image.substr(0x60, 1), "L");
}

// A socket file stays in its directory after its socket is closed.
bool MakeSocketFile(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing zero byte, or the copy below would run past the
    // array. The comma closes the socket before false is returned.
    if (path.size() >= sizeof address.sun_path) return close(fd), false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding is what creates the file; nothing has to listen on it.
    bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

TEST(VlxBuild, LeavesOutSocketsAndDevicesWithoutADriverAsNotFound) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;
        const char* needs;
    };
    const Case cases[] = {
        {"a socket", MakeSocketFile, "a socket file in the scratch directory"},
        // Character device 0:0 has no driver: opening it fails with ENXIO.
        {"a device without a driver",
         [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0644, makedev(0, 0)) == 0; },
         "mknod (root, on a file system that allows devices)"},
    };
    std::string skipped;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // A kind of file that can't be made here is noted and passed over, so that the other row
        // still runs.
        if (!row.make(dir / "odd")) {
            skipped += std::string(row.name) + " needs " + row.needs + "; ";
            continue;
        }
        dir.Write("one.bin", "1");
        // The odd file stands between two good lines to show that the build goes on after it. An
        // entry for it would make three and move the first offset from 30h to 40h.
        dir.Write("list.txt", "one.bin\r\nodd\r\none.bin\r\n");
        RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output,
                  CrLf({"VLXBUILD v1.0 by Norvane", "Processing list.txt:", "- Adding one.bin to list",
                        "- Adding odd to list", "\tError: File not found", "- Adding one.bin to list",
                        "Pre-processing header:", "- Offset 00000030h: one.bin (1 bytes)",
                        "- Offset 00000040h: one.bin (1 bytes)", "Sorting files...", "Creating out.vlx...",
                        "Writing raw data: one.bin", "Writing raw data: one.bin", "Done."}));
        EXPECT_EQ(dir.Read("out.vlx").size(), 16384u);
    }
    // Skipping waits until after the loop, because it returns from the test at once.
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(VlxBuild, PacksFilesThatMayOnlyBeRead) {
    // Root may write any file, so a run as root drops to an unprivileged user for whom the listed
    // file and the list are read-only; any other user sees the permissions itself.
    TempDir dir;
    dir.Write("locked.bin", "read me");
    dir.Write("list.txt", "locked.bin\r\n");
    chmod((dir / "locked.bin").c_str(), 0444);
    chmod((dir / "list.txt").c_str(), 0444);
    // The unprivileged user must be able to create out.vlx in a directory that root made.
    chmod(dir.Path().c_str(), 0777);
    RunOptions options;
    if (geteuid() == 0) options.uid = 65534;
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path(), options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    EXPECT_EQ(dir.Read("out.vlx").substr(32, 7), "read me");
}

TEST(VlxBuild, PacksTheSameFileTwiceAndLargeFilesWhole) {
    TempDir dir;
    std::string big(65536, 'x');
    // Marks at both ends show that the first and the last byte arrive in their places.
    big[0] = 'F';
    big[65535] = 'L';
    dir.Write("big.dat", big);
    dir.Write("one.bin", "1");
    dir.Write("list.txt", "big.dat\r\none.bin\r\none.bin\r\n");
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("- Offset 00000040h: big.dat (65536 bytes)\r\n"), std::string::npos);
    std::string image = dir.Read("out.vlx");
    ASSERT_EQ(image.size(), 5u * 16384);
    // The size field holds 16 bits, so 65536 is stored as 0, while the console line gives the full
    // size.
    EXPECT_EQ(image.substr(8, 18), DirEntry("BIG     .DAT", 64, 0));
    // big.dat ends at 64 + 65536 = 65600, already a multiple of 16, yet the next file starts at
    // 65616: a full step of 16 is added in that case.
    EXPECT_EQ(image.substr(26, 18), DirEntry("ONE     .BIN", 65616, 1));
    EXPECT_EQ(image.substr(44, 18), DirEntry("ONE     .BIN", 65632, 1));
    EXPECT_EQ(image.substr(64, 65536), big);
    EXPECT_EQ(image.substr(65616, 1), "1");
    EXPECT_EQ(image.substr(65632, 1), "1");
}

TEST(VlxBuild, EndsExactlyOnABankWithoutPadding) {
    TempDir dir;
    // The data runs from 48 to 16378, and the next multiple of 16 is 16384, exactly the end of the
    // bank. The empty file's entry points there, and no second bank is added for it.
    dir.Write("a.bin", std::string(16330, 'a'));
    dir.Write("empty.bin", "");
    dir.Write("list.txt", "a.bin\r\nempty.bin\r\n");
    // The old image is longer than the new one, so any of it left behind would show in the size.
    dir.Write("out.vlx", std::string(40000, 'o'));
    RunResult run = RunTool("vlxbuild", {"list.txt", "out.vlx"}, dir.Path());
    EXPECT_EQ(run.status, 0);
    std::string image = dir.Read("out.vlx");
    ASSERT_EQ(image.size(), 16384u);
    EXPECT_EQ(image.substr(26, 18), DirEntry("EMPTY   .BIN", 16384, 0));
    EXPECT_EQ(image.substr(48, 16330), std::string(16330, 'a'));
    EXPECT_EQ(image.substr(48 + 16330), std::string(6, '\0'));
}

}  // namespace
