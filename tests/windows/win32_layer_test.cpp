// The Windows layer: its codes table, the command line, the file calls on real files, the search
// and the program start. Runs in the Windows build (under wine here).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "binary_file.h"
#include "platform/case_blind.h"
#include "open_code.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/process_text.h"
#include "platform/win32/text.h"
#include "probe.h"
#include "same_file.h"
#include "temp_dir.h"
#include "text_file.h"
#include "windows_paths.h"

using namespace support;

namespace {

namespace fs = std::filesystem;

// Several system errors share one toolset code, so the table cannot be turned back: 232, 233 and
// 109 all give 32, and 123, 206 and 267 all give 3 just as error 3 does. An error that has no row
// falls to 199.
TEST(Win32Codes, MapTheSystemsErrorsToTheToolsetCodes) {
    const std::pair<unsigned long, int> cases[] = {
        {2, 2},     {3, 3},     {4, 4},     {5, 5},     {19, 150},  {21, 152}, {31, 162}, {39, 101},
        {112, 101}, {32, 5},    {33, 5},    {123, 3},   {206, 3},   {267, 3},  {232, 32}, {233, 32},
        {109, 32},  {6, 9},
        // Every error without a row gives one code, never the usage status 1, nor the directory
        // search's end 18 (ERROR_NO_MORE_FILES), nor another tool status.
        {1, 199},   {18, 199},  {66, 199},  {87, 199},  {1392, 199},
    };
    for (auto [error, code] : cases) {
        // Many rows expect the same code, so a failed comparison alone would not tell which error
        // went wrong; the trace adds it.
        SCOPED_TRACE(error);
        EXPECT_EQ(platform::CodeFromWin32Error(error), code);
    }
}

TEST(Win32CommandLine, TheTailStartsAfterTheProgramName) {
    struct Case {
        std::wstring_view line;
        std::wstring_view tail;
    };
    // A name that opens with a quote ends at the next quote, even in the middle of a word, so
    // "C:\odd"name.exe x leaves name.exe x. A bare name ends at the first space or tab, and that
    // separator stays in the tail. A quote that is never closed takes the whole line and leaves an
    // empty tail.
    const Case cases[] = {
        {L"VLXBUILD.EXE build.lst out.vlx", L" build.lst out.vlx"},
        {L"\"C:\\My Tools\\vlxbuild.exe\" \"a b\" c", L" \"a b\" c"},
        {L"\"C:\\odd\"name.exe x", L"name.exe x"},
        {L"tool\tx", L"\tx"},
        {L"tool", L""},
        {L"\"unclosed", L""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(platform::Utf8Text(row.line));
        EXPECT_EQ(platform::TailAfterProgramName(row.line), row.tail);
    }
}

TEST(Win32Text, ConvertsUtf8AndUtf16BothWays) {
    const std::string cafe = "caf\xC3\xA9.bin";
    EXPECT_EQ(platform::WideText(cafe), L"caf\u00E9.bin");
    // The line above pins the wide form to a literal, so this round trip cannot pass by two
    // conversions that are wrong in matching ways.
    EXPECT_EQ(platform::Utf8Text(platform::WideText(cafe)), cafe);
    EXPECT_EQ(platform::WideText(""), L"");
}

TEST(Win32ProgramStart, QuotesEachArgumentSoThatItArrivesWhole) {
    const std::pair<std::wstring_view, std::wstring_view> cases[] = {
        {L"a.lev", L"\"a.lev\""},
        {L"my level.lev", L"\"my level.lev\""},
        {L"say\"x", L"\"say\\\"x\""},
        {L"dir\\", L"\"dir\\\\\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"", L"\"\""},
    };
    for (auto [argument, quoted] : cases) EXPECT_EQ(platform::QuotedArgument(argument), quoted);
}

TEST(Win32Paths, ResolveWithBothSlashesAndFromABaseUnlessTheyStartADriveOrTheRoot) {
    struct Case {
        std::string path;
        std::string base;
        std::string resolved;
    };
    // The base is put in front only of a relative path. A path from the root drops the base whole,
    // its drive included: \GAME\TILES.CHR with base D:/elsewhere/ gives /GAME/TILES.CHR, not
    // D:/GAME/TILES.CHR. Letter case passes through unchanged.
    const Case cases[] = {
        {"art\\TILES.CHR", "", "art/TILES.CHR"},
        {"art\\TILES.CHR", "C:/game/", "C:/game/art/TILES.CHR"},
        {"C:\\GAME\\ART\\TILES.CHR", "D:/elsewhere/", "C:/GAME/ART/TILES.CHR"},
        {"\\GAME\\TILES.CHR", "D:/elsewhere/", "/GAME/TILES.CHR"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        std::string resolved;
        EXPECT_EQ(platform::ResolvePath(row.path, resolved, row.base), 0);
        EXPECT_EQ(resolved, row.resolved);
    }
    std::string resolved;
    // A name of 256 characters is refused with 3, the code a missing directory gives too, rather
    // than being cut to a shorter name.
    EXPECT_EQ(platform::ResolvePath(std::string(256, 'n'), resolved), 3);
}

TEST(Win32Files, ReportTheCodeOfEachKindOfUnusablePath) {
    TempDir dir;
    dir.Write("present.bin", "x");
    fs::create_directory(dir / "folder");
    struct Case {
        std::string path;
        int code;
    };
    // The scratch directory's path starts with its drive letter: drives are real here.
    const Case cases[] = {
        {dir / "present.bin", 0},          {Backslashed(dir / "PRESENT.BIN"), 0}, {dir / "missing.bin", 2},
        {dir / "nowhere/file.bin", 3},     {dir / "folder", 5},
    };
    // Without a drive letter here the rows below would still pass but would no longer cover drive
    // paths, so the test stops.
    ASSERT_EQ(dir.Path()[1], ':');
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        // True as the second argument asks for reading only. Both modes must give the same code,
        // so a folder is 5 even when it is only to be read.
        EXPECT_EQ(OpenCode(row.path, false), row.code);
        EXPECT_EQ(OpenCode(row.path, true), row.code);
    }
    BinaryFile created;
    // Unchecked leaves the failure for TakeIoError instead of ending the run. Each code is taken
    // before the next Create, so the 3 and the 5 cannot be mixed up.
    Create(created, dir / "nowhere/new.bin", Unchecked);
    EXPECT_EQ(TakeIoError(), 3);
    Create(created, dir / "folder", Unchecked);
    EXPECT_EQ(TakeIoError(), 5);
}

TEST(Win32Files, ReadOnlyFilesOpenForReadingOnly) {
    TempDir dir;
    dir.Write("locked.bin", "r");
    ASSERT_TRUE(SetFileAttributesW(platform::WideText(dir / "locked.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(OpenCode(dir / "locked.bin", true), 0);
    EXPECT_TRUE(ProbeFile(dir / "LOCKED.BIN"));
    // Asked while the attribute is still set; the answer is kept because the attribute is gone by
    // the time the skip is decided.
    bool enforced = ReadOnlyIsEnforced(dir / "locked.bin");
    if (enforced) {
        EXPECT_EQ(OpenCode(dir / "locked.bin", false), 5);
    }
    // Cleared before the skip, which returns from the test at once: Windows refuses to delete a
    // file that is still read-only.
    SetFileAttributesW(platform::WideText(dir / "locked.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!enforced) GTEST_SKIP() << ReadOnlyNotEnforced;
}

TEST(Win32Files, CreatingOverACaseBlindMatchKeepsItsName) {
    TempDir dir;
    dir.Write("World.Bin", "0123456789");
    dir.Write("other.bin", "o");
    BinaryFile file;
    // The existing file is opened under its stored name and emptied: ten bytes go in above, and
    // only the three of "new" may remain, with no second file beside it.
    Create(file, dir / "WORLD.BIN");
    WriteBlock(file, "new", 3);
    Close(file);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"World.Bin", "other.bin"}));
    EXPECT_EQ(dir.Read("World.Bin"), "new");
}

TEST(Win32Files, ReadWriteSizePositionAndIdentity) {
    TempDir dir;
    BinaryFile file;
    Create(file, dir / "data.bin");
    WriteBlock(file, "abcdef", 6);
    EXPECT_EQ(FileSize(file), 6);
    EXPECT_TRUE(AtEnd(file));
    Seek(file, 2);
    EXPECT_EQ(FilePosition(file), 2);
    char buffer[8] = {};
    // From position 2 of 6 only four bytes are left, so a request for eight gives 4, and the next
    // one gives 0. A short read at the end of the file is not an error.
    EXPECT_EQ(ReadBlock(file, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(ReadBlock(file, buffer, sizeof buffer), 0u);

    // Another record on the same file (shared for reading and writing) is the same file; a copy is not.
    BinaryFile again;
    OpenReadOnly(again, dir / "DATA.BIN");
    // The copy has the same bytes as data.bin, so an identity drawn from size or contents would
    // wrongly match.
    dir.Write("copy.bin", "abcdef");
    BinaryFile copy;
    OpenReadOnly(copy, dir / "copy.bin");
    EXPECT_TRUE(SameFile(IdentityOf(file), IdentityOf(again)));
    EXPECT_FALSE(SameFile(IdentityOf(file), IdentityOf(copy)));
    // An identity taken from a path must compare equal to one taken from an open record, whatever
    // the slashes and letter case.
    EXPECT_TRUE(SameFile(IdentityOf(Backslashed(dir / "Data.bin")), IdentityOf(file)));
    EXPECT_FALSE(SameFile(IdentityOf(dir / "copy.bin"), IdentityOf(file)));
    // A name yet to be created stands for the file it would make, in any letter case.
    EXPECT_TRUE(SameFile(IdentityOf(dir / "new.bin"), IdentityOf(dir / "NEW.BIN")));
    EXPECT_FALSE(SameFile(IdentityOf(dir / "new.bin"), IdentityOf(dir / "other.bin")));
    // A name in a missing directory could not be created, so it has no identity at all, unlike
    // new.bin above.
    EXPECT_FALSE(IdentityOf(dir / "nowhere/new.bin").has_value());
    Close(copy);
    Close(again);
    Close(file);
    // The identity queries on missing names must not leave an error behind for a later call to
    // trip over.
    EXPECT_EQ(TakeIoError(), 0);
}

TEST(Win32Files, TextFilesWriteExactlyTheirBytes) {
    TempDir dir;
    TextFile out;
    CreateForWriting(out, dir / "out.txt");
    EXPECT_FALSE(out.isDevice);
    // WriteLine adds the CR LF itself, while WriteText writes just what it is given.
    WriteLine(out, "line");
    WriteText(out, "lf\n");
    Close(out);
    // No text mode underneath: CR LF stays CR LF and LF stays LF.
    EXPECT_EQ(dir.Read("out.txt"), "line\r\nlf\n");
}

TEST(Win32Files, TakeNamesOfAnyCharacterAsUtf8) {
    TempDir dir;
    const std::string cafe = "caf\xC3\xA9.bin";
    BinaryFile file;
    Create(file, dir / cafe);
    WriteBlock(file, "x", 1);
    Close(file);
    // Looks the file up by its wide name, apart from the layer's own conversion; a name stored as
    // two ANSI characters would fail here.
    EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / L"caf\u00E9.bin"));
    EXPECT_EQ(OpenCode(dir / cafe, true), 0);
}

// Runs a stretch of a test in another current directory.
class InDirectory {
public:
    // The old directory is saved before the change. Declare the object after the TempDir it
    // enters: it is then destroyed first, and Windows does not remove a directory that is some
    // process's current one.
    explicit InDirectory(const std::string& path) : previous_(fs::current_path()) { fs::current_path(path); }
    ~InDirectory() { fs::current_path(previous_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    fs::path previous_;
};

// Collects names until First or Next gives a status other than 0 and hands that status back, so a
// caller can tell a finished search from a failed one.
std::vector<std::string> SearchAll(const std::string& pattern, int& endStatus) {
    std::vector<std::string> found;
    platform::DirectorySearch search;
    int status = search.First(pattern);
    for (; status == 0; status = search.Next()) found.push_back(search.Name());
    endStatus = status;
    return found;
}

TEST(Win32DirectorySearch, GivesTheMatchingRegularFilesInNameOrderWithoutHiddenOnes) {
    TempDir dir;
    // Written out of name order and in mixed letter case, so neither the order of creation nor an
    // exact match gives the expected list.
    for (const char* name : {"b.lev", "A.LEV", "c.LeV", "hidden.lev", "system.lev", "x.level", "Z.APK"}) dir.Write(name, "x");
    ASSERT_TRUE(SetFileAttributesW(platform::WideText(dir / "hidden.lev").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(platform::WideText(dir / "system.lev").c_str(), FILE_ATTRIBUTE_SYSTEM));
    fs::create_directory(dir / "dir.lev");
    InDirectory inside(dir.Path());
    int status = 0;
    // "x.level" would match "*.LEV" by the system's own rule (its short name ends in ".LEV").
    EXPECT_EQ(SearchAll("*.LEV", status), (std::vector<std::string>{"A.LEV", "b.lev", "c.LeV"}));
    EXPECT_EQ(status, platform::SearchNoMoreFiles);
    EXPECT_EQ(SearchAll("*.apk", status), (std::vector<std::string>{"Z.APK"}));
    // A search without a match ends with the same status as one that ran out of names.
    EXPECT_EQ(SearchAll("*.BIN", status), (std::vector<std::string>{}));
    EXPECT_EQ(status, platform::SearchNoMoreFiles);
}

std::string ArgProbe() { return (fs::path(SUITE_TEST_DIR) / "win32_arg_probe.exe").string(); }

TEST(Win32ProgramStart, GivesTheStartStatusOfAProgramThatCannotRun) {
    enum class Kind { Nothing, Directory, NotAProgram, InSubdirectory };
    const std::pair<Kind, int> cases[] = {
        {Kind::Nothing, 2}, {Kind::Directory, 5}, {Kind::NotAProgram, 5}, {Kind::InSubdirectory, 2}};
    for (auto [kind, startStatus] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempDir dir;
        if (kind == Kind::Directory) fs::create_directory(dir / "APACK.EXE");
        if (kind == Kind::NotAProgram) dir.Write("APACK.EXE", "\x01\x02 not a program\r\n");
        if (kind == Kind::InSubdirectory) {
            fs::create_directory(dir / "bin");
            fs::copy_file(ArgProbe(), dir / "bin/APACK.EXE");
        }
        // Entered once the files are in place and left at the end of each round, before that
        // round's TempDir goes. The program in bin gives 2, so only the current directory itself
        // is looked in.
        InDirectory inside(dir.Path());
        platform::ProgramEnd end = platform::RunAndWait("APACK.EXE", "a.lev", "a.APK");
        EXPECT_EQ(end.startStatus, startStatus);
    }
}

// A start the system refuses gives the DOS code of a program start where there is one, rather than
// the code of no row (199), which says nothing.
TEST(Win32ProgramStart, AFailedStartGivesTheDosCodeOfItsFailure) {
    const std::pair<DWORD, int> cases[] = {
        {ERROR_NOT_ENOUGH_MEMORY, 8},  {ERROR_OUTOFMEMORY, 8},          {ERROR_COMMITMENT_LIMIT, 8},
        {ERROR_NO_SYSTEM_RESOURCES, 8}, {ERROR_NOT_ENOUGH_QUOTA, 8},     {ERROR_FILE_NOT_FOUND, 2},
        {ERROR_PATH_NOT_FOUND, 3},     {ERROR_INVALID_NAME, 3},         {ERROR_ACCESS_DENIED, 5},
        {ERROR_BAD_EXE_FORMAT, 5},     {ERROR_EXE_MACHINE_TYPE_MISMATCH, 5}, {ERROR_INVALID_EXE_SIGNATURE, 5},
        {ERROR_BAD_FORMAT, 5},         {ERROR_INVALID_FUNCTION, 199},
    };
    for (auto [error, code] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(platform::StartCode(error), code);
    }
}

TEST(Win32ProgramStart, StartsTheProgramOfTheCurrentDirectoryWithTwoWholeArguments) {
    TempDir dir;
    fs::copy_file(ArgProbe(), dir / "apack.exe");
    InDirectory inside(dir.Path());
    const std::string cafe = "caf\xC3\xA9 level.lev";
    platform::ProgramEnd end = platform::RunAndWait("APACK.EXE", cafe, "say\"so\\.APK");
    EXPECT_EQ(end.startStatus, 0);
    // The program's own exit status is kept apart from the start status: 0 says that it started, 3
    // is what it returned.
    EXPECT_EQ(end.exitStatus, 3);
    EXPECT_FALSE(end.interrupted);
    // The expected text starts with the count, then each argument. The space in the first and the
    // quote and backslash in the second would change the count or the text if quoting went wrong.
    EXPECT_EQ(ReadFileBytes("args.txt"), "2|" + cafe + "|say\"so\\.APK");
}

}  // namespace
