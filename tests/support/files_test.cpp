// Binary and text files on real files: codes of the failures, case-blind names, both separators.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>
#include <type_traits>
#include <utility>

#include "binary_file.h"
#include "open_code.h"
#include "probe.h"
#include "same_file.h"
#include "temp_dir.h"
#include "text_file.h"

using namespace support;

namespace {

// Runs binary and text file records against real files, mostly in a scratch TempDir, and then
// checks the names and bytes left on disk. Failures travel through one pending code: a call made
// with Unchecked leaves it behind, and TakeIoError hands it out and clears it, so each test takes
// the code before the next step that depends on it. The identity tests compare what two paths or
// open records reach, however the names are spelled.
TEST(BinaryFiles, ReportTheCodeOfEachKindOfUnusablePath) {
    TempDir dir;
    dir.Write("present.bin", "x");
    mkdir((dir / "folder").c_str(), 0755);
    struct Case {
        std::string path;
        int code;
    };
    // A missing last name gives 2, but a parent that is missing or is itself a file gives 3. A
    // folder where a file is wanted gives 5, and a name with a drive letter gives 3.
    const Case cases[] = {
        {dir / "present.bin", 0},       {dir / "missing.bin", 2}, {dir / "nowhere/file.bin", 3},
        {dir / "present.bin/inner", 3}, {dir / "folder", 5},     {"C:FOO.BIN", 3},
        {"c:\\dir\\x.bin", 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        // Both values of the second argument must give the same code, so the code depends on the
        // path alone.
        EXPECT_EQ(OpenCode(row.path, false), row.code);
        EXPECT_EQ(OpenCode(row.path, true), row.code);
    }
    BinaryFile created;
    // Code 2 cannot come up here, because a missing last name is what Create makes; a missing
    // parent and a folder in the way remain.
    Create(created, dir / "nowhere/new.bin", Unchecked);
    EXPECT_EQ(TakeIoError(), 3);
    Create(created, dir / "folder", Unchecked);
    EXPECT_EQ(TakeIoError(), 5);
}

// F_GETFD asks the kernel about the descriptor without changing it. Descriptor numbers are reused,
// so ask before anything else is opened, or a new file under the old number would pass for the old
// one.
bool HandleIsOpen(platform::Handle handle) {
    return handle != platform::NoHandle && fcntl(static_cast<int>(handle.value), F_GETFD) != -1;
}

TEST(FileRecords, OwnTheirHandleAndReleaseItWhenTheyGo) {
    // A copied record would mean two owners closing one descriptor, so these rules are held at
    // compile time and a breach stops the build.
    static_assert(!std::is_copy_constructible_v<BinaryFile> && std::is_nothrow_move_constructible_v<BinaryFile>);
    static_assert(!std::is_copy_constructible_v<TextFile> && std::is_nothrow_move_constructible_v<TextFile>);
    TempDir dir;
    dir.Write("data.bin", "0123");
    platform::Handle binaryHandle;
    platform::Handle textHandle;
    {
        BinaryFile opened;
        OpenReadOnly(opened, dir / "data.bin");
        BinaryFile owner = std::move(opened);
        // The source of a move must count as closed, or its end would release the handle that now
        // belongs to owner.
        EXPECT_FALSE(opened.isOpen);
        binaryHandle = owner.handle;
        TextFile text;
        OpenForReading(text, dir / "data.bin");
        textHandle = text.handle;
        // The handles were copied out as plain values to outlive their records. Both must be open
        // here, or the checks after the block would prove nothing.
        ASSERT_TRUE(HandleIsOpen(binaryHandle) && HandleIsOpen(textHandle));
    }
    // An early return leaves no handle behind.
    EXPECT_FALSE(HandleIsOpen(binaryHandle));
    EXPECT_FALSE(HandleIsOpen(textHandle));

    // Taking over another record releases the handle held before.
    BinaryFile first, second;
    OpenReadOnly(first, dir / "data.bin");
    OpenReadOnly(second, dir / "data.bin");
    // Noted before the move, since afterwards first.handle is the one that second held.
    platform::Handle replaced = first.handle;
    first = std::move(second);
    EXPECT_FALSE(HandleIsOpen(replaced));
    EXPECT_TRUE(HandleIsOpen(first.handle));
    EXPECT_EQ(TakeIoError(), 0);
}

TEST(BinaryFiles, APathOfMoreThan255CharactersNamesNoFile) {
    TempDir dir;
    // The joining separator takes one character: with a directory path of 20, DeepPath is asked
    // for 234, and 20 + 1 + 234 = 255.
    const std::string whole = dir / dir.DeepPath(255 - dir.Path().size() - 1);
    ASSERT_EQ(whole.size(), 255u);
    // Both exist; the longer one would be the first one if it were cut to 255 characters.
    const std::string longer = whole + "x";
    WriteFileBytes(whole, "255");
    WriteFileBytes(longer, "256");
    EXPECT_EQ(OpenCode(whole, false), 0);
    // The file does exist on disk, so the code comes from the length of the path and not from a
    // failed search.
    EXPECT_EQ(OpenCode(longer, false), 3);
    EXPECT_EQ(OpenCode(longer, true), 3);
    BinaryFile created;
    Create(created, longer, Unchecked);
    EXPECT_EQ(TakeIoError(), 3);
    EXPECT_FALSE(created.isOpen);
    EXPECT_FALSE(SameFile(IdentityOf(longer), IdentityOf(longer)));
    // Create would have emptied whichever file it reached, so both contents being intact shows
    // that it touched neither the long name nor its first 255 characters.
    EXPECT_EQ(ReadFileBytes(longer), "256");
    EXPECT_EQ(ReadFileBytes(whole), "255");
}

TEST(BinaryFiles, MatchNamesIgnoringCaseAndTakeBothSeparators) {
    TempDir dir;
    mkdir((dir / "Art").c_str(), 0755);
    dir.Write("Art/World.Bin", "0123456789");
    // The folder and the file name are both matched without regard to case, and the backslash
    // divides them just as the slash does in the next line.
    EXPECT_EQ(OpenCode(dir / "art\\WORLD.BIN", true), 0);
    EXPECT_EQ(OpenCode(dir / "ART/world.bin", false), 0);

    // Creating over a case-blind match truncates that file instead of making a second one.
    BinaryFile file;
    Create(file, dir / "art/WORLD.BIN");
    WriteBlock(file, "new", 3);
    Close(file);
    // This check goes by exact spelling: finding the name would mean that a second file had been
    // made beside World.Bin.
    EXPECT_FALSE(dir.Has("Art/WORLD.BIN"));
    EXPECT_EQ(dir.Read("Art/World.Bin"), "new");
}

TEST(BinaryFiles, MatchNamesThatOthersCreatedMeanwhile) {
    TempDir dir;
    // These creates search the directory before the other program's file is there, so a listing
    // remembered from them would not contain OTHER.LEV.
    for (int i = 0; i < 3; ++i) {
        BinaryFile file;
        Create(file, dir / ("new" + std::to_string(i) + ".lev"));
        Close(file);
    }
    // Another program adds a file; the directory's time moves on.
    dir.Write("OTHER.LEV", "theirs");
    // The access time is left alone and the modification time is set five seconds ahead. Without
    // this, a coarse clock could give the directory the same time before and after the new file.
    timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.Path().c_str(), later, 0), 0);
    BinaryFile file;
    Create(file, dir / "other.lev");
    WriteBlock(file, "ours", 4);
    Close(file);
    EXPECT_FALSE(dir.Has("other.lev"));
    EXPECT_EQ(dir.Read("OTHER.LEV"), "ours");
}

TEST(BinaryFiles, ReadWriteSizeAndPosition) {
    TempDir dir;
    BinaryFile file;
    Create(file, dir / "data.bin");
    WriteBlock(file, "abcdef", 6);
    // The count decides, not the text: a block of length 0 adds nothing and the size stays 6.
    WriteBlock(file, "zz", 0);
    EXPECT_EQ(FileSize(file), 6);
    EXPECT_TRUE(AtEnd(file));
    Seek(file, 2);
    EXPECT_EQ(FilePosition(file), 2);
    EXPECT_FALSE(AtEnd(file));
    char buffer[8] = {};
    // Positions count from 0, so after Seek to 2 there are 6 - 2 = 4 bytes left. Asking for 8
    // gives a short count and no error, and a further read at the end gives 0.
    EXPECT_EQ(ReadBlock(file, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(ReadBlock(file, buffer, sizeof buffer), 0u);
    Close(file);
    EXPECT_EQ(TakeIoError(), 0);

    // Every operation on a file that is not open fails with 103.
    WriteBlock(file, "a", 1, Unchecked);
    EXPECT_EQ(TakeIoError(), 103);
    (void)FileSize(file, Unchecked);
    EXPECT_EQ(TakeIoError(), 103);
    Close(file, Unchecked);
    EXPECT_EQ(TakeIoError(), 103);
}

TEST(BinaryFiles, AFullDiskIsADiskWriteError) {
    BinaryFile full;
    // The Linux device /dev/full opens normally and refuses each write for lack of space, so the
    // failure arises in WriteBlock and not in the open.
    OpenExisting(full, "/dev/full");
    WriteBlock(full, "abc", 3, Unchecked);
    EXPECT_EQ(TakeIoError(), 101);
    // An empty block needs no space, so it succeeds even on this device.
    WriteBlock(full, "abc", 0, Unchecked);
    EXPECT_EQ(TakeIoError(), 0);
    Close(full);
}

TEST(ProbeFile, AcceptsReadableFilesAndRefusesDirectoriesAndMissingOnes) {
    TempDir dir;
    dir.Write("plain.bin", "p");
    dir.Write("locked.bin", "r");
    // With no write permission on the file, a probe that asked for more than reading would be
    // refused, unless the tests run as root.
    chmod((dir / "locked.bin").c_str(), 0444);
    mkdir((dir / "folder").c_str(), 0755);
    EXPECT_TRUE(ProbeFile(dir / "plain.bin"));
    EXPECT_TRUE(ProbeFile(dir / "locked.bin"));
    EXPECT_TRUE(ProbeFile(dir / "PLAIN.BIN"));
    EXPECT_FALSE(ProbeFile(dir / "folder"));
    EXPECT_FALSE(ProbeFile(dir / "missing.bin"));
    EXPECT_FALSE(ProbeFile(dir / "missing/plain.bin"));
    // A refusal is told by the result alone: the three failed probes leave no code for a later
    // operation to trip over.
    EXPECT_EQ(TakeIoError(), 0);
}

TEST(SameFile, TellsOneFileUnderEveryNameItGoesBy) {
    TempDir dir;
    dir.Write("Pack.txt", "p");
    dir.Write("other.txt", "o");
    // The hard link is a second directory entry for the same file, while the symbolic link has to
    // be followed to reach it.
    ASSERT_EQ(link((dir / "Pack.txt").c_str(), (dir / "twin.txt").c_str()), 0);
    ASSERT_EQ(symlink("Pack.txt", (dir / "alias.txt").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "Sub").c_str(), 0755), 0);
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"Pack.txt", "PACK.TXT", true},
        {"Pack.txt", "sub\\..\\pack.txt", true},
        {"Pack.txt", "twin.txt", true},
        {"Pack.txt", "alias.txt", true},
        {"Pack.txt", "other.txt", false},
        // Names not created yet: one file when their letters fold alike in one directory.
        {"new.apk", "NEW.APK", true},
        {"new.apk", "sub/../New.Apk", true},
        {"new.apk", "Sub/new.apk", false},
        {"new.apk", "new.lev", false},
        {"Pack.txt", "Pack.txt.new", false},
        // A name in a missing directory stands for no file, not even for itself.
        {"nowhere/x.bin", "nowhere/x.bin", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.a + " / " + row.b);
        EXPECT_EQ(SameFile(IdentityOf(dir / row.a), IdentityOf(dir / row.b)), row.same);
    }

    BinaryFile pack;
    OpenReadOnly(pack, dir / "pack.TXT");
    TextFile twin;
    OpenForReading(twin, dir / "twin.txt");
    // An identity can be taken from a path or from an open record, and the two kinds must compare
    // with each other in either order.
    EXPECT_TRUE(SameFile(IdentityOf(pack), IdentityOf(twin)));
    EXPECT_TRUE(SameFile(IdentityOf(dir / "ALIAS.TXT"), IdentityOf(pack)));
    EXPECT_FALSE(SameFile(IdentityOf(dir / "other.txt"), IdentityOf(pack)));
    Close(twin);
    Close(pack);
    // A closed file is no file.
    EXPECT_FALSE(SameFile(IdentityOf(pack), IdentityOf(pack)));
    // The path still names a file that exists, so it is the closed record that makes the
    // comparison false.
    EXPECT_FALSE(SameFile(IdentityOf(twin), IdentityOf(dir / "twin.txt")));
}

TEST(BinaryFiles, CreateUnlessLeavesAKeptFileWholeUnderEveryName) {
    TempDir dir;
    dir.Write("Kept.bin", "kept");
    dir.Write("other.bin", "other");
    ASSERT_EQ(link((dir / "Kept.bin").c_str(), (dir / "twin.bin").c_str()), 0);
    ASSERT_EQ(symlink("Kept.bin", (dir / "alias.bin").c_str()), 0);
    const std::optional<FileIdentity> kept = IdentityOf(dir / "Kept.bin");
    int asked = 0;
    // Counting the calls shows whether CreateUnless consulted the rule at all; the identity in
    // kept was taken once, before any attempt.
    KeepRule keep = [&](const FileIdentity& reached) {
        ++asked;
        return SameFile(reached, kept);
    };
    for (const char* name : {"Kept.bin", "KEPT.BIN", "twin.bin", "alias.bin"}) {
        SCOPED_TRACE(name);
        BinaryFile file;
        EXPECT_FALSE(CreateUnless(file, dir / name, keep));
        // Keeping a file is an answer and not a failure: the result is false, the record stays
        // closed and no code is pending.
        EXPECT_FALSE(file.isOpen);
        EXPECT_EQ(TakeIoError(), 0);
    }
    EXPECT_EQ(dir.Read("Kept.bin"), "kept");
    // Any other file is replaced once the rule has let it go, a new name is made without asking it,
    // and a device is written, never kept, whatever the rule says.
    struct Case {
        std::string path;
        bool keepsAll;
        int asked;
    };
    const Case others[] = {{dir / "other.bin", false, 1}, {dir / "new.bin", false, 0}, {"/dev/null", true, 0}};
    for (const Case& row : others) {
        SCOPED_TRACE(row.path);
        asked = 0;
        BinaryFile file;
        // The keepsAll rule answers true from its first call, since ++asked is then 1. A count of
        // 0 for the device therefore shows that the rule was never asked.
        EXPECT_TRUE(CreateUnless(file, row.path, row.keepsAll ? KeepRule([&](const FileIdentity&) { return ++asked > 0; }) : keep));
        EXPECT_EQ(asked, row.asked);
        WriteBlock(file, "w", 1);
        Close(file);
    }
    EXPECT_EQ(dir.Read("other.bin"), "w");
    EXPECT_EQ(dir.Read("new.bin"), "w");
}

TEST(TextFiles, ReadLinesThroughTheBufferAndWriteWithCrLf) {
    TempDir dir;
    std::string longLine(300, 'y');
    // CR LF, a lone CR and a lone LF each end one line, so the CR after the first line gives an
    // empty one. Of the 300 letters 255 are kept and 45 dropped, and the 0x1A byte ends the text
    // before "after". The literal is split there because the "a" would otherwise be read as
    // another hex digit.
    dir.Write("in.txt", "a\r\n\rb\rc\nd\r\n" + longLine + "\nlast\x1A" "after");
    TextFile in;
    OpenForReading(in, dir / "in.txt");
    std::vector<std::string> lines;
    std::string line;
    while (!TextAtEnd(in)) {
        ReadTextLine(in, line);
        lines.push_back(line);
    }
    Close(in);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c", "d", std::string(255, 'y'), "last"}));

    TextFile out;
    CreateForWriting(out, dir / "out.txt");
    WriteText(out, "; ");
    WriteLine(out, "Title");
    WriteLine(out, std::string(200, '#'));
    Close(out);
    EXPECT_EQ(dir.Read("out.txt"), "; Title\r\n" + std::string(200, '#') + "\r\n");
}

// The size taken at the open is the least a file read to its end must give (a file that ends sooner
// shrank: the failure matrix cuts one); one that grows meanwhile is read on to its new end.
TEST(TextFiles, AFileThatGrowsWhileItIsReadIsReadToItsEnd) {
    TempDir dir;
    const std::string first = std::string(5000, 'a') + "\r\n";
    dir.Write("in.txt", first);
    TextFile in;
    OpenForReading(in, dir / "in.txt");
    std::string line;
    // This takes all 5002 bytes the file held at the open; the part of the line that is too long
    // is skipped, not left for the next read.
    ReadTextLine(in, line);
    // The first 5002 bytes are written again unchanged, so the reader's position still falls just
    // before "b". The closing "c" counts as a line without a line end.
    dir.Write("in.txt", first + "b\r\nc");
    std::vector<std::string> lines;
    while (!TextAtEnd(in)) {
        ReadTextLine(in, line);
        lines.push_back(line);
    }
    Close(in);
    EXPECT_EQ(lines, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(TakeIoError(), 0);
}

TEST(TextFiles, WriteNothingWhileAFailureIsPending) {
    TempDir dir;
    TextFile out;
    CreateForWriting(out, dir / "out.txt");
    // The code is set by hand, so the write is skipped although the file itself is fine. Taking
    // the code lets the next write through, and the skipped text is not made up for later.
    SetIoError(5);
    WriteText(out, "lost");
    EXPECT_EQ(TakeIoError(), 5);
    WriteText(out, "kept");
    Close(out);
    EXPECT_EQ(dir.Read("out.txt"), "kept");
}

}  // namespace
