// What extract and map --svg write: names that every system takes as one regular file each, files
// that are only ever created new, outputs that never replace what they must not, and obstacles
// named before anything is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "extraction.h"
#include "own_files.h"
#include "platform/c_streams.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo_test;
namespace fs = std::filesystem;

// The 12 stored bytes of a base name and an extension (with its dot, or empty).
std::string Packed(std::string base, std::string extension = "") {
    base.resize(8, ' ');
    extension.resize(4, ' ');
    return base + extension;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(VlxInfoExtractNames, EveryEntryBecomesARegularFileUnderANameEverySystemKeeps) {
    struct Row {
        std::string packed;
        std::string written;
    };
    const std::vector<Row> rows = {
        // Device names, in any case, alone or before an extension; names that only start like one.
        {Packed("NUL"), "NUL_"},
        {Packed("aux"), "aux_"},
        {Packed("NUL", ".TXT"), "NUL_.TXT"},
        {Packed("COM1"), "COM1_"},
        {Packed("com9", ".x"), "com9_.x"},
        {Packed("LPT1"), "LPT1_"},
        {Packed("LPT0", ".BIN"), "LPT0_.BIN"},
        {Packed("CON"), "CON_"},
        {Packed("PRN"), "PRN_"},
        {Packed("CONIN$"), "CONIN$_"},
        {Packed("CLOCK$"), "CLOCK$_"},
        {Packed("COM10"), "COM10"},
        {Packed("NULL"), "NULL"},
        {Packed("CONX", ".TXT"), "CONX.TXT"},
        // Characters Windows refuses, and a control byte.
        {Packed("A\"B"), "A_B"},
        {Packed("A*B"), "A_B~2"},
        {Packed("A<B"), "A_B~3"},
        {Packed("A>B"), "A_B~4"},
        {Packed("A?B"), "A_B~5"},
        {Packed("A|B"), "A_B~6"},
        {Packed("C\x01"), "C_"},
        // Trailing dots, which Windows drops.
        {Packed("A", "."), "A_"},
        {Packed("A.", "."), "A__"},
        // One name as the systems fold names: letter case; a suffix already taken is passed over.
        {Packed("A"), "A"},
        {Packed("A"), "A~2"},
        {Packed("A~2"), "A~2~2"},
        {Packed("a"), "a~3"},
        {Packed("BUILD", ".LST"), "BUILD.LST~2"},
    };
    TempDir dir;
    std::vector<ImageFile> files;
    for (std::size_t i = 0; i < rows.size(); ++i) files.push_back({rows[i].packed, SeededBytes(20 + i, static_cast<unsigned>(i))});
    std::string image = MakeImage(files);
    dir.Write("D.VLX", image);

    ToolRun run = RunInProcess({"extract", dir / "D.VLX", dir / "out"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].written);
        fs::file_status status = fs::symlink_status(dir / "out/" + rows[i].written);
        EXPECT_TRUE(fs::is_regular_file(status));
        EXPECT_EQ(dir.Read("out/" + rows[i].written), files[i].bytes);
        list += rows[i].written + "\n";
    }
    EXPECT_EQ(dir.Read("out/BUILD.LST"), list);
    EXPECT_EQ(Names(dir / "out").size(), rows.size() + 1);
    EXPECT_TRUE(Contains(run.out, "       not rebuilt as stored: its name NUL.TXT is written as NUL_.TXT\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "       not rebuilt as stored: its name A. is written as A_\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "       not rebuilt as stored: another entry has the name a, so it is written as a~3\n"))
        << run.out;
    // Only the names kept as they are rebuild as stored.
    EXPECT_TRUE(run.out.ends_with("; a rebuild differs from the image: 24 entries not as stored\n")) << run.out;
    EXPECT_EQ(dir.Read("D.VLX"), image);
}

TEST(VlxInfoExtractNames, NamesThatMayBeShortNamesAreWrittenBeforeTheLongNames) {
    auto order = [](const std::vector<std::string>& names) {
        return vlxinfo::WriteOrder(names.size(), [&](std::size_t i) { return names[i]; });
    };
    // "TILES.CHR~2" is no 8.3 name, so Windows gives it a short name such as TILE~4I4.CHR.
    EXPECT_EQ(order({"TILES.CHR", "TILES.CHR~2", "TILE~4I4.CHR", "A~1"}), (std::vector<std::uint32_t>{2, 3, 0, 1}));
    EXPECT_EQ(order({"A~2", "A", "B.BIN"}), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(order({"A+B", "A~1.TXT", "a~1.txt", "LONGNAME~1"}), (std::vector<std::uint32_t>{1, 2, 0, 3}));
}

TEST(VlxInfoExtractNames, OnlyTheNamedEntriesAreWrittenWithoutABuildList) {
    TempDir dir;
    std::string image = MakeImage({{Packed("SAME", ".BIN"), "one"},
                                   {Packed("SAME", ".BIN"), "two"},
                                   {Packed("NUL"), "device"},
                                   {Packed("OTHER", ".BIN"), "other"}});
    dir.Write("D.VLX", image);
    // A stored name selects every entry of that name, a written name ("SAME.BIN~2", "NUL_") its own.
    ToolRun run = RunInProcess({"extract", dir / "D.VLX", dir / "a", "same.bin", "NUL_"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(dir / "a"), (std::vector<std::string>{"NUL_", "SAME.BIN", "SAME.BIN~2"}));
    EXPECT_EQ(dir.Read("a/SAME.BIN~2"), "two");
    EXPECT_TRUE(run.out.ends_with("\n3 files written to " + dir / "a" + "\n")) << run.out;

    run = RunInProcess({"extract", dir / "D.VLX", dir / "b", "SAME.BIN~2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(dir / "b"), std::vector<std::string>{"SAME.BIN~2"});
    EXPECT_EQ(dir.Read("b/SAME.BIN~2"), "two");

    // A name that selects nothing stops the run before anything is written.
    run = RunInProcess({"extract", dir / "D.VLX", dir / "c", "OTHER.BIN", "MISSING.BIN", "NU"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vlxinfo: " + dir / "D.VLX" + ": holds no entry named MISSING.BIN; nothing written\n" +
                           "vlxinfo: " + dir / "D.VLX" + ": holds no entry named NU; nothing written\n");
    EXPECT_FALSE(PathExists(dir / "c"));
    EXPECT_EQ(dir.Read("D.VLX"), image);
}

TEST(VlxInfoExtractFiles, ObstaclesAreNamedBeforeAnythingIsWrittenEvenWithForce) {
    TempDir dir;
    std::string image = MakeImage({{Packed("A", ".BIN"), "a"}, {Packed("B", ".BIN"), "b"}, {Packed("C", ".BIN"), "c"}});
    dir.Write("D.VLX", image);
    fs::create_directories(dir / "out/B.BIN");
    dir.Write("out/A.BIN", "old a");
    dir.Write("out/C.BIN", "old c");
    ToolRun plain = RunInProcess({"extract", dir / "D.VLX", dir / "out"});
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.err, "vlxinfo: " + dir / "out/A.BIN" + ": exists (--force replaces it)\n" + "vlxinfo: " +
                             dir / "out/B.BIN" + ": is a directory, where a file would go; nothing written\n" +
                             "vlxinfo: " + dir / "out/C.BIN" + ": exists (--force replaces it)\n");
    // --force replaces files, never a directory: the directory is named and no file is touched.
    ToolRun forced = RunInProcess({"extract", dir / "D.VLX", dir / "out", "--force"});
    EXPECT_EQ(forced.status, 2);
    EXPECT_EQ(forced.out, "");
    EXPECT_EQ(forced.err, "vlxinfo: " + dir / "out/B.BIN" + ": is a directory, where a file would go; nothing written\n");
    EXPECT_EQ(dir.Read("out/A.BIN"), "old a");
    EXPECT_EQ(dir.Read("out/C.BIN"), "old c");
    EXPECT_EQ(Names(dir / "out"), (std::vector<std::string>{"A.BIN", "B.BIN", "C.BIN"}));

    fs::remove(dir / "out/B.BIN");
    forced = RunInProcess({"extract", dir / "D.VLX", dir / "out", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(dir.Read("out/A.BIN"), "a");
    EXPECT_EQ(dir.Read("out/B.BIN"), "b");
}

TEST(VlxInfoExtractFiles, ANewFileIsCreatedOnlyWhereNothingIs) {
    TempDir dir;
    dir.Write("old", "kept");
    fs::create_symlink(dir / "target", dir / "dangling");
    for (const char* taken : {"old", "dangling"}) {
        SCOPED_TRACE(taken);
        errno = 0;
        EXPECT_EQ(platform::OpenStream(dir / taken, "wbx"), nullptr);
        EXPECT_EQ(errno, EEXIST);
        support::NewFile file;
        EXPECT_FALSE(file.Create(dir / taken, false));
        EXPECT_EQ(file.Failure(), "exists (--force replaces it)");
    }
    EXPECT_EQ(dir.Read("old"), "kept");
    EXPECT_FALSE(PathExists(dir / "target"));
    // Replacing removes the link itself, never what it names.
    support::NewFile file;
    ASSERT_TRUE(file.Create(dir / "dangling", true)) << file.Failure();
    ASSERT_TRUE(file.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("new"), 3)));
    ASSERT_TRUE(file.Close()) << file.Failure();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "dangling")));
    EXPECT_FALSE(PathExists(dir / "target"));
}

// A special file made in the scratch directory, or the reason it cannot be made here.
std::string MakeNode(const std::string& path, mode_t mode, dev_t device) {
    if (::mknod(path.c_str(), mode, device) != 0) return std::string("mknod fails here: ") + std::strerror(errno);
    if (S_ISCHR(mode)) {
        int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) return std::string("a device node cannot be opened here (nodev mount?): ") + std::strerror(errno);
        ::close(fd);
    }
    return {};
}

class SvgTargets : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("D.VLX", MakeImage({{Packed("A", ".BIN"), SeededBytes(1000, 1)}}));
        image_ = dir_.Read("D.VLX");
    }
    ToolRun Map(const std::string& target) { return RunInProcess({"map", dir_ / "D.VLX", "--svg", target}); }
    TempDir dir_;
    std::string image_;
};

TEST_F(SvgTargets, AFifoIsWrittenInPlace) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0) << std::strerror(errno);
    std::string got;
    std::thread reader([&] {
        std::ifstream in(dir_ / "fifo", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        got = bytes.str();
    });
    ToolRun run = Map(dir_ / "fifo");
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(got.starts_with("<svg ") && got.ends_with("</svg>\n")) << got.substr(0, 100);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"D.VLX", "fifo"}));
}

TEST_F(SvgTargets, ALinkToStandardOutputWritesThere) {
    // As /dev/stdout is: a link to the process's own standard output, here a pipe to the runner.
    fs::create_symlink("/proc/self/fd/1", dir_ / "stdout.svg");
    RunResult run = RunTool("vlxinfo", {"map", "D.VLX", "--svg", "stdout.svg"}, dir_.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("<svg ") && run.output.ends_with("</svg>\n")) << run.output.substr(0, 100);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "stdout.svg")));
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"D.VLX", "stdout.svg"}));
}

TEST_F(SvgTargets, ADeviceIsWrittenInPlaceAndItsFailureReported) {
    std::string reason = MakeNode(dir_ / "null", S_IFCHR | 0666, makedev(1, 3));
    if (reason.empty()) reason = MakeNode(dir_ / "full", S_IFCHR | 0666, makedev(1, 7));
    if (!reason.empty()) GTEST_SKIP() << reason;
    ToolRun null = Map(dir_ / "null");
    EXPECT_EQ(null.status, 0) << null.err;
    ToolRun full = Map(dir_ / "full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "vlxinfo: " + dir_ / "full" + ": " + std::strerror(ENOSPC) + "\n");
    // Each stays the device it was; no other file appears.
    for (const char* node : {"null", "full"}) EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir_ / node))) << node;
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"D.VLX", "full", "null"}));
}

TEST_F(SvgTargets, ABlockDeviceOrADirectoryIsRefusedWithTheReason) {
    fs::create_directory(dir_ / "folder");
    ToolRun folder = Map(dir_ / "folder");
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "vlxinfo: " + dir_ / "folder" + ": is a directory, where a file would go; nothing written\n");
    // A device number of the experimental range: never opened, only looked at.
    if (::mknod((dir_ / "disk").c_str(), S_IFBLK | 0600, makedev(240, 0)) != 0) {
        GTEST_SKIP() << "mknod fails here: " << std::strerror(errno);
    }
    ToolRun disk = Map(dir_ / "disk");
    EXPECT_EQ(disk.status, 2);
    EXPECT_EQ(disk.err, "vlxinfo: " + dir_ / "disk" +
                            ": is neither a file nor a stream (a block device or a socket?); nothing written\n");
    EXPECT_TRUE(fs::is_block_file(fs::symlink_status(dir_ / "disk")));
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"D.VLX", "disk", "folder"}));
}

TEST_F(SvgTargets, AFileIsReplacedWholeAndNoOtherFileIsTakenOrRemoved) {
    // The input under the name the old temporary file had, and a file under that name.
    fs::copy_file(dir_ / "D.VLX", dir_ / "in.svg.vlxinfo-tmp");
    dir_.Write("map.svg.vlxinfo-tmp", "someone's file");
    dir_.Write("map.svg", "old map");
    fs::permissions(dir_ / "map.svg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ToolRun run = RunInProcess({"map", dir_ / "in.svg.vlxinfo-tmp", "--svg", dir_ / "map.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir_.Read("map.svg").starts_with("<svg "));
    EXPECT_EQ(fs::status(dir_ / "map.svg").permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    run = RunInProcess({"map", dir_ / "in.svg.vlxinfo-tmp", "--svg", dir_ / "in.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir_.Read("in.svg.vlxinfo-tmp"), image_);
    EXPECT_EQ(dir_.Read("map.svg.vlxinfo-tmp"), "someone's file");
    EXPECT_EQ(Names(dir_.Path()),
              (std::vector<std::string>{"D.VLX", "in.svg", "in.svg.vlxinfo-tmp", "map.svg", "map.svg.vlxinfo-tmp"}));

    // Through a link to a file, the file it names is replaced whole beside itself and the link kept;
    // a dangling link is replaced itself, never followed.
    fs::create_symlink("map.svg", dir_ / "link.svg");
    fs::create_symlink(dir_ / "nowhere/x.svg", dir_ / "dangling.svg");
    dir_.Write("map.svg", "old map");
    struct stat before {};
    ASSERT_EQ(::stat((dir_ / "map.svg").c_str(), &before), 0);
    EXPECT_EQ(Map(dir_ / "link.svg").status, 0);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.svg")));
    EXPECT_TRUE(dir_.Read("map.svg").starts_with("<svg "));
    struct stat after {};
    ASSERT_EQ(::stat((dir_ / "map.svg").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(Map(dir_ / "dangling.svg").status, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "dangling.svg")));
    EXPECT_FALSE(PathExists(dir_ / "nowhere"));
}

}  // namespace
