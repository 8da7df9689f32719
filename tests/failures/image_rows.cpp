// Failure rows of the image builder, the image patcher and the file head copier.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <gtest/gtest.h>

#include "matrix.h"

namespace {

// Builds a table of runs of vlxbuild, vlxpatch and headcopy, pairing the conditions of a run with
// what it must leave behind. A row gives the tool, its words, a setup that fills a TempDir and the
// exit status expected, with run options, console lines and a check on the files where they
// matter. The setup functions fix the file sizes, and the line helpers and checks repeat those
// sizes as literal text and offsets, so a changed size has to be carried through by hand. Checks
// on content call SeededBytes again with the setup's size and seed and compare the result with the
// file.
const std::string BuildBanner = "VLXBUILD v1.0 by Norvane";
const std::string PatchBanner = "VLXPATCH v1.0 by Norvane";
const std::string HeadBanner = "HEADCOPY v1.0 by Norvane";

// Two small files of different lengths, the list that names them and an empty directory. The other
// builder setups start from this one or replace it, and the offsets in BuildLinesUpToCreating
// follow from the 3000 bytes here.
void BuildInputs(const TempDir& dir) {
    dir.Write("a.bin", SeededBytes(3000, 1));
    dir.Write("b.bin", SeededBytes(40, 2));
    // The order matters: a.bin stands first, so it is planned at 30h and b.bin after it.
    dir.Write("list.txt", "a.bin\r\nb.bin\r\n");
    // Serves twice: as a directory given in place of the list, and as the place that the read-only
    // mount row covers.
    mkdir((dir / "ro").c_str(), 0755);
}

// The lines of a build of list.txt up to "Creating <image>...".
std::vector<std::string> BuildLinesUpToCreating(const std::string& image) {
    // The offsets are worked out by hand from BuildInputs. The data starts at 30h = 48, a.bin ends
    // at 48 + 3000 = 3048 = BE8h, and the next multiple of 16 is 3056 = BF0h, where b.bin goes.
    // The image name must be spelled as on the command line, directory included
    // ("nowhere/out.vlx"). The "Creating" line comes before the image is opened, so rows whose
    // image cannot be opened still expect it.
    return {BuildBanner, "Processing list.txt:", "- Adding a.bin to list", "- Adding b.bin to list",
            "Pre-processing header:", "- Offset 00000030h: a.bin (3000 bytes)", "- Offset 00000BF0h: b.bin (40 bytes)",
            "Sorting files...", "Creating " + image + "..."};
}

// Every line of a complete build of list.txt.
std::vector<std::string> BuildLinesComplete(const std::string& image) {
    // Extends the shorter list rather than repeating it, so the two cannot drift apart. The row
    // that interrupts a logged run compares the log with this whole text and accepts a beginning
    // of it.
    auto lines = BuildLinesUpToCreating(image);
    lines.insert(lines.end(), {"Writing raw data: a.bin", "Writing raw data: b.bin", "Done."});
    return lines;
}

// A list of 4000 missing files, whose console text fills any pipe before the image is made.
void LongListInputs(const TempDir& dir) {
    BuildInputs(dir);
    // Only the list is written, not the files it names, so each entry costs two console lines,
    // about 70 bytes with their line ends. 4000 entries make some 280,000 bytes, well over the
    // 65,536 that a Linux pipe holds by default, so a tool whose reader stalls has to block while
    // it still reads the list.
    std::string list;
    for (int i = 0; i < 4000; ++i) list += "missing-file-number-" + std::to_string(i) + ".bin\r\n";
    dir.Write("long.txt", list);
}
// The text of a whole run over long.txt, down to "Done.", although the rows that use it interrupt
// the tool earlier and expect no out.vlx. They set outputCut for that reason.
std::vector<std::string> LongListLines() {
    std::vector<std::string> lines = {BuildBanner, "Processing long.txt:"};
    // The count and the names must match the loop in LongListInputs, or the expected text parts
    // from the real one at the first entry that differs.
    for (int i = 0; i < 4000; ++i) {
        lines.push_back("- Adding missing-file-number-" + std::to_string(i) + ".bin to list");
        lines.push_back("\tError: File not found");
    }
    // With no file found there is nothing to place or copy, so neither an offset line nor a
    // "Writing raw data" line stands between these.
    lines.insert(lines.end(), {"Pre-processing header:", "Sorting files...", "Creating out.vlx...", "Done."});
    return lines;
}

// The file planned last ends on the bank edge and comes first in name order, so once it is written
// the image has its complete length while the big file planned first is still to be copied.
void FullLengthInputs(const TempDir& dir) {
    // This size decides where the second file starts; another size means working out the 10064
    // below anew.
    dir.Write("b.big", SeededBytes(10000, 7));
    // The second file starts at 10064, so it needs 16384 - 10064 = 6320 bytes to end exactly at
    // 16384. One byte less and the image would not have its complete length yet when the interrupt
    // comes.
    dir.Write("a.end", SeededBytes(16384 - 10064, 8));
    // The list order is the reverse of the name order on purpose: b.big is planned first, but
    // a.end is written first. At the second "Writing raw data: " line, where the row sends its
    // signal, a.end is in place and the room for b.big is still unfilled.
    dir.Write("list.txt", "b.big\r\na.end\r\n");
}

// A list that names every kind of file that is not a regular one, and the null device.
void OddListInputs(const TempDir& dir) {
    // Taken first because odd.txt also lists a.bin, the one ordinary file, which shows that the
    // build goes on around the refused entries.
    BuildInputs(dir);
    // Fifo, Socket, LinkTo and Terminal each return a setup step, and the second pair of
    // parentheses runs it on this directory at once. The rows pass the same steps unrun to Then.
    Fifo("fifo")(dir);
    Socket("socket")(dir);
    // The devices are reached through links in the directory, so the list can name them like the
    // files beside them.
    LinkTo("zero", "/dev/zero")(dir);
    Terminal("tty")(dir);
    LinkTo("nul", "/dev/null")(dir);
    // The order is that of the expected lines in OddListLines. The null device comes last, so it
    // is planned after a.bin with the four refused names between them.
    dir.Write("odd.txt", "a.bin\r\nfifo\r\nsocket\r\nzero\r\ntty\r\nnul\r\n");
}
// Expects a run that succeeds: refused entries are reported one by one and left out of the image,
// and the build still reaches "Done.".
std::vector<std::string> OddListLines() {
    std::vector<std::string> lines = {BuildBanner, "Processing odd.txt:", "- Adding a.bin to list"};
    // The four names that count as missing, in list order. "nul" is not among them, because the
    // null device is accepted as an empty file and so gets an offset and a "Writing raw data" line
    // below.
    for (const char* name : {"fifo", "socket", "zero", "tty"}) {
        lines.insert(lines.end(), {std::string("- Adding ") + name + " to list", "\tError: File not found"});
    }
    // The refused entries take no room: nul gets BF0h, the very offset b.bin has in the ordinary
    // build, since only a.bin's 3000 bytes come before it.
    lines.insert(lines.end(), {"- Adding nul to list", "Pre-processing header:", "- Offset 00000030h: a.bin (3000 bytes)",
                               "- Offset 00000BF0h: nul (0 bytes)", "Sorting files...", "Creating out.vlx...",
                               "Writing raw data: a.bin", "Writing raw data: nul", "Done."});
    return lines;
}

// A list whose names are in other letter case than the files, in two directories: each lookup of
// a.bin lists the current directory (when the one of sub/c.bin was listed last).
void LookupInputs(const TempDir& dir) {
    dir.Write("A.BIN", "123");
    mkdir((dir / "sub").c_str(), 0755);
    dir.Write("sub/C.BIN", "45");
    dir.Write("lookup.txt", "a.bin\r\nsub/c.bin\r\n");
}
const std::vector<std::string> LookupLines = {BuildBanner, "Processing lookup.txt:", "- Adding a.bin to list"};
// The current directory's reads fail, from the when-th on ("1": the first only).
std::vector<std::string> DirectoryReadFails(const std::string& error, const std::string& when = "1") {
    return FailingCall("getdents64", ".", error, when);
}

// Sized so that the usual offset of 2000 lies beyond the end of GAME.BIN. The patcher then has to
// pad 2000 - 1000 = 1000 bytes before it copies the 3000 of IMG.VLX, and a complete result has
// 2000 + 3000 = 5000 bytes. That makes "Padding 1000 bytes..." appear and gives the size limit
// row, at 2500, a stop in the middle of the image.
void PatchInputs(const TempDir& dir) {
    dir.Write("GAME.BIN", SeededBytes(1000, 3));
    dir.Write("IMG.VLX", SeededBytes(3000, 4));
    mkdir((dir / "ro").c_str(), 0755);
    // The read-only row needs the binary to be there already. Without it the run could fail
    // because the file is missing and not because of the mount.
    dir.Write("ro/GAME.BIN", SeededBytes(1000, 3));
    // Given as the image in the row that expects status 5 for a directory.
    mkdir((dir / "vlxdir").c_str(), 0755);
}

// The line the patcher prints after its banner. The offset is taken as text, so a row passes the
// same spelling here as in its words; the padding is a separate line that each row adds itself
// when the run gets that far.
std::string Target(const std::string& binary, const std::string& offset) {
    return "Adding VLX to " + binary + " at offset " + offset + ":";
}

// The origin has twice the 5000 bytes the rows usually ask for, so a correct copy is a real head
// of the file and not the whole of it.
void HeadInputs(const TempDir& dir) {
    dir.Write("SRC.BIN", SeededBytes(10000, 5));
    // An older destination is already there, so the rows where it cannot be opened meet an
    // existing file and not just a missing one. Its text is short and unlike the seeded bytes, so
    // a leftover would show in a comparison.
    dir.Write("DST.BIN", "an older destination");
    mkdir((dir / "ro").c_str(), 0755);
    // Stands in for the origin in the row that expects a directory to be reported as not found.
    mkdir((dir / "srcdir").c_str(), 0755);
}

}  // namespace

std::vector<FailureRow> ImageToolRows() {
    std::vector<std::string> build = {"list.txt", "out.vlx"};
    std::vector<std::string> patch = {"GAME.BIN", "2000", "IMG.VLX"};
    std::vector<std::string> head = {"SRC.BIN", "DST.BIN", "5000"};
    std::string missingOrigin = "Error: file \"NONE.BIN\" not found.";
    std::string cannotCreate = "Error: Couldn't create file \"DST.BIN\"";
    std::vector<std::string> manyMissing;
    return {
        // The image builder.
        {.name = "vlxbuild_2_missing_list", .tool = "vlxbuild", .words = {"nolist.txt", "out.vlx"},
         .setup = BuildInputs, .status = 2, .lines = {BuildBanner, "Processing nolist.txt:"},
         .fatal = true, .check = Absent("out.vlx")},
        {.name = "vlxbuild_3_image_in_missing_directory", .tool = "vlxbuild",
         .words = {"list.txt", "nowhere/out.vlx"}, .setup = BuildInputs, .status = 3,
         .lines = BuildLinesUpToCreating("nowhere/out.vlx"), .fatal = true},
        // One free handle: the list opens, and the probe of its first path finds none left.
        {.name = "vlxbuild_4_no_free_handle", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = Options([](RunOptions& o) { o.openFilesLimit = 4; }), .status = 4,
         .lines = {BuildBanner, "Processing list.txt:", "- Adding a.bin to list"}, .fatal = true,
         .check = Absent("out.vlx")},
        {.name = "vlxbuild_5_directory_as_list", .tool = "vlxbuild", .words = {"ro", "out.vlx"},
         .setup = BuildInputs, .status = 5, .lines = {BuildBanner, "Processing ro:"}, .fatal = true},
        {.name = "vlxbuild_5_image_may_not_be_written", .tool = "vlxbuild", .words = build,
         .setup = Then(BuildInputs, [](const TempDir& dir) { dir.Write("out.vlx", "an older image"); }),
         .options = AsNobody(), .status = 5, .lines = BuildLinesUpToCreating("out.vlx"), .fatal = true},
        // A directory read that fails (EIO, or EXDEV, which has no code of its own) while a name is
        // matched ignoring case: never a listed file "not found", never an image without it.
        {.name = "vlxbuild_162_directory_read_fails_in_a_lookup", .tool = "vlxbuild", .words = {"lookup.txt", "out.vlx"},
         .setup = LookupInputs, .injected = DirectoryReadFails("EIO"), .status = 162, .lines = LookupLines,
         .fatal = true, .check = Absent("out.vlx")},
        {.name = "vlxbuild_199_directory_read_fails_in_a_lookup", .tool = "vlxbuild", .words = {"lookup.txt", "out.vlx"},
         .setup = LookupInputs, .injected = DirectoryReadFails("EXDEV"), .status = 199, .lines = LookupLines,
         .fatal = true, .check = Absent("out.vlx")},
        // The third listing of the current directory: the copy's lookup of a.bin.
        {.name = "vlxbuild_162_directory_read_fails_in_the_lookup_of_the_copy", .tool = "vlxbuild",
         .words = {"lookup.txt", "sub/out.vlx"}, .setup = LookupInputs, .injected = DirectoryReadFails("EIO", "5"),
         .status = 162,
         .lines = {BuildBanner, "Processing lookup.txt:", "- Adding a.bin to list", "- Adding sub/c.bin to list",
                   "Pre-processing header:", "- Offset 00000030h: a.bin (3 bytes)",
                   "- Offset 00000040h: sub/c.bin (2 bytes)", "Sorting files...", "Creating sub/out.vlx...",
                   "Writing raw data: a.bin"},
         .fatal = true, .outputs = {"sub/out.vlx"}, .check = CutImage("sub/out.vlx")},
        {.name = "vlxbuild_101_full_device", .tool = "vlxbuild", .words = {"list.txt", "/dev/full"},
         .setup = BuildInputs, .status = 101, .lines = BuildLinesUpToCreating("/dev/full"),
         .fatal = true},
        {.name = "vlxbuild_101_file_size_limit", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = Options([](RunOptions& o) { o.fileSizeLimit = 2000; }), .status = 101,
         .lines =
             [] {
                 auto lines = BuildLinesUpToCreating("out.vlx");
                 lines.push_back("Writing raw data: a.bin");
                 return lines;
             }(),
         .fatal = true, .outputs = {"out.vlx"},
         .check = Then(Shorter("out.vlx", 16384, std::string(4, '\0')), CutImage("out.vlx"))},
        {.name = "vlxbuild_150_read_only_file_system", .tool = "vlxbuild", .words = {"list.txt", "ro/out.vlx"},
         .setup = BuildInputs, .options = ReadOnlyMount("ro"), .status = 150,
         .lines = BuildLinesUpToCreating("ro/out.vlx"), .fatal = true},
        // One entry per line, the list growing until the address space is used up.
        {.name = "vlxbuild_203_list_beyond_memory", .tool = "vlxbuild", .words = {"huge.txt", "out.vlx"},
         .setup = Then(BuildInputs,
                       [](const TempDir& dir) {
                           std::string list;
                           for (int i = 0; i < 2000000; ++i) list += "b.bin\r\n";
                           dir.Write("huge.txt", list);
                       }),
         .options = Options([](RunOptions& o) { o.addressSpaceLimit = 60000L * 1024; }), .status = 203,
         .lines = {BuildBanner, "Processing huge.txt:", "- Adding b.bin to list"}, .fatal = true,
         .outputPrefix = true, .check = Absent("out.vlx")},
        {.name = "vlxbuild_255_sigint_while_blocked", .tool = "vlxbuild", .words = build,
         .setup = BuildInputs, .options = SignalWhileOpening("list.txt", SIGINT), .status = 255,
         .lines = {BuildBanner, "Processing list.txt:"}, .check = Absent("out.vlx")},
        {.name = "vlxbuild_255_sigquit_while_blocked", .tool = "vlxbuild", .words = build,
         .setup = BuildInputs, .options = SignalWhileOpening("list.txt", SIGQUIT), .status = 255,
         .lines = {BuildBanner, "Processing list.txt:"}, .check = Absent("out.vlx")},
        {.name = "vlxbuild_255_sigint_while_writing", .tool = "vlxbuild", .words = {"long.txt", "out.vlx"},
         .setup = LongListInputs, .options = SignalWhileWriting(SIGINT), .status = 255, .lines = LongListLines(),
         .outputCut = true, .check = Absent("out.vlx")},
        // SIGTERM and SIGHUP end a tool as the keyboard interrupt does, with the buffered text out.
        {.name = "vlxbuild_255_sigterm_while_blocked", .tool = "vlxbuild", .words = build,
         .setup = BuildInputs, .options = SignalWhileOpening("list.txt", SIGTERM), .status = 255,
         .lines = {BuildBanner, "Processing list.txt:"}, .check = Absent("out.vlx")},
        // Nobody reads the console pipe: the interrupt ends the tool all the same, without waiting.
        {.name = "vlxbuild_255_sigint_with_a_stalled_reader", .tool = "vlxbuild", .words = {"long.txt", "out.vlx"},
         .setup = LongListInputs, .options = SignalWithStalledReader(SIGINT), .status = 255,
         .lines = LongListLines(), .outputCut = true, .check = Absent("out.vlx")},
        {.name = "vlxbuild_255_sighup_with_a_stalled_reader", .tool = "vlxbuild", .words = {"long.txt", "out.vlx"},
         .setup = LongListInputs, .options = SignalWithStalledReader(SIGHUP), .status = 255,
         .lines = LongListLines(), .outputCut = true, .check = Absent("out.vlx")},
        // The interrupt comes just after a block reached the log, before the tool noted it: the log
        // must not get the block twice.
        {.name = "vlxbuild_255_sigint_just_after_a_block_reached_the_log", .tool = "vlxbuild", .words = build,
         .setup = BuildInputs, .options = SignalJustAfterConsoleWrite(SIGINT, "log.txt"), .status = 255,
         .outputs = {"log.txt"}, .check = PrefixOf("log.txt", CrLf(BuildLinesComplete("out.vlx")))},
        // Interrupted while the image already has its complete length: it still shows it was cut.
        {.name = "vlxbuild_255_sigint_while_the_image_has_its_complete_length", .tool = "vlxbuild",
         .words = build, .setup = FullLengthInputs,
         .options = SignalJustAfterConsoleWrite(SIGINT, "/dev/null", "Writing raw data: ", 2), .status = 255,
         .outputs = {"out.vlx"}, .check = CutImage("out.vlx", 16384)},
        {.name = "vlxbuild_101_console_on_full_device", .tool = "vlxbuild", .words = build,
         .setup = BuildInputs, .options = Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }),
         .status = 101, .check = Absent("out.vlx")},
        // Without standard output no file may take its handle, and the first line fails the run.
        {.name = "vlxbuild_9_console_closed", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = WithoutHandles({1}), .status = 9, .check = Absent("out.vlx")},
        {.name = "vlxbuild_32_console_on_closed_pipe", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), .status = EPIPE,
         .check = Absent("out.vlx")},

        // Only a regular file or the null device is an input: anything else is a file that is not
        // there, and a FIFO no longer makes the tool wait for a writer that never comes.
        {.name = "vlxbuild_2_list_is_a_fifo", .tool = "vlxbuild", .words = {"fifo", "out.vlx"},
         .setup = Then(BuildInputs, Fifo("fifo")), .status = 2, .lines = {BuildBanner, "Processing fifo:"},
         .fatal = true, .check = Absent("out.vlx")},
        {.name = "vlxbuild_2_odd_files_in_the_list", .tool = "vlxbuild", .words = {"odd.txt", "out.vlx"},
         .setup = OddListInputs, .status = 0, .lines = OddListLines(), .outputs = {"out.vlx"},
         .check = [](const TempDir& dir) {
             std::string image = dir.Read("out.vlx");
             EXPECT_EQ(image.substr(0, 8), std::string("MFS\0\2\0\0\0", 8));
             EXPECT_EQ(image.substr(0x30, 3000), SeededBytes(3000, 1));
         }},
        // A listed file that shrinks after the layout was planned: the build fails rather than store
        // zeros in place of the bytes it lost, and the image lacks its magic.
        {.name = "vlxbuild_100_listed_file_shrinks", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = ShrinksWhenRead("a.bin", 1000), .status = 100,
         .lines =
             [] {
                 auto lines = BuildLinesUpToCreating("out.vlx");
                 lines.push_back("Writing raw data: a.bin");
                 return lines;
             }(),
         .fatal = true, .outputs = {"out.vlx", "a.bin"}, .check = CutImage("out.vlx")},
        // A build list cut after its first line once it is open: its end is a failed read, never an
        // image of the lines before it.
        {.name = "vlxbuild_100_build_list_shrinks", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = ShrinksWhenRead("list.txt", 7), .status = 100,
         .lines = {BuildBanner, "Processing list.txt:", "- Adding a.bin to list"}, .fatal = true,
         .outputs = {"list.txt"}, .check = Absent("out.vlx")},
        // A FIFO as the image cannot be positioned (ESPIPE, which has no row of its own).
        {.name = "vlxbuild_199_image_is_a_fifo", .tool = "vlxbuild", .words = {"list.txt", "fifo.vlx"},
         .setup = Then(BuildInputs, Fifo("fifo.vlx")), .status = 199,
         .lines = BuildLinesUpToCreating("fifo.vlx"), .fatal = true},

        // The image patcher.
        {.name = "vlxpatch_2_missing_binary", .tool = "vlxpatch", .words = {"NONE.BIN", "2000", "IMG.VLX"},
         .setup = PatchInputs, .status = 2, .lines = {PatchBanner, Target("NONE.BIN", "2000")},
         .fatal = true},
        {.name = "vlxpatch_2_missing_image", .tool = "vlxpatch", .words = {"GAME.BIN", "2000", "NONE.VLX"},
         .setup = PatchInputs, .status = 2, .lines = {PatchBanner, Target("GAME.BIN", "2000")},
         .fatal = true},
        {.name = "vlxpatch_3_binary_in_missing_directory", .tool = "vlxpatch",
         .words = {"no/GAME.BIN", "2000", "IMG.VLX"}, .setup = PatchInputs, .status = 3,
         .lines = {PatchBanner, Target("no/GAME.BIN", "2000")}, .fatal = true},
        // One free handle (the program loader needs it too): the first file opens, the second finds none.
        {.name = "vlxpatch_4_no_free_handle_for_the_image", .tool = "vlxpatch", .words = patch,
         .setup = PatchInputs, .options = Options([](RunOptions& o) { o.openFilesLimit = 4; }),
         .status = 4, .lines = {PatchBanner, Target("GAME.BIN", "2000")}, .fatal = true},
        {.name = "vlxpatch_5_image_is_a_directory", .tool = "vlxpatch", .words = {"GAME.BIN", "2000", "vlxdir"},
         .setup = PatchInputs, .status = 5, .lines = {PatchBanner, Target("GAME.BIN", "2000")},
         .fatal = true},
        {.name = "vlxpatch_5_binary_may_not_be_written", .tool = "vlxpatch", .words = patch,
         .setup = PatchInputs, .options = AsNobody(), .status = 5,
         .lines = {PatchBanner, Target("GAME.BIN", "2000")}, .fatal = true},
        {.name = "vlxpatch_162_directory_read_fails_in_a_lookup", .tool = "vlxpatch",
         .words = {"GAME.BIN", "2000", "img.vlx"}, .setup = PatchInputs, .injected = DirectoryReadFails("EIO"),
         .status = 162, .lines = {PatchBanner, Target("GAME.BIN", "2000")}, .fatal = true},
        {.name = "vlxpatch_101_full_device", .tool = "vlxpatch", .words = {"/dev/full", "100", "IMG.VLX"},
         .setup = PatchInputs, .status = 101,
         .lines = {PatchBanner, Target("/dev/full", "100"), "Padding 100 bytes..."}, .fatal = true},
        {.name = "vlxpatch_101_file_size_limit", .tool = "vlxpatch", .words = patch, .setup = PatchInputs,
         .options = Options([](RunOptions& o) { o.fileSizeLimit = 2500; }), .status = 101,
         .lines = {PatchBanner, Target("GAME.BIN", "2000"), "Padding 1000 bytes...", "Applying VLX file: IMG.VLX ..."},
         .fatal = true, .outputs = {"GAME.BIN"},
         .check = Shorter("GAME.BIN", 5000, SeededBytes(1000, 3) + std::string(1000, '\0') + SeededBytes(3000, 4))},
        {.name = "vlxpatch_150_read_only_file_system", .tool = "vlxpatch",
         .words = {"ro/GAME.BIN", "2000", "IMG.VLX"}, .setup = PatchInputs,
         .options = ReadOnlyMount("ro"), .status = 150,
         .lines = {PatchBanner, Target("ro/GAME.BIN", "2000")}, .fatal = true},
        {.name = "vlxpatch_255_sigint_while_blocked", .tool = "vlxpatch",
         .words = patch, .setup = PatchInputs,
         .options = SignalWhileOpening("IMG.VLX", SIGINT), .status = 255, .lines = {PatchBanner, Target("GAME.BIN", "2000")}},
        {.name = "vlxpatch_255_sigquit_while_blocked", .tool = "vlxpatch",
         .words = patch, .setup = PatchInputs,
         .options = SignalWhileOpening("IMG.VLX", SIGQUIT), .status = 255, .lines = {PatchBanner, Target("GAME.BIN", "2000")}},
        {.name = "vlxpatch_255_sighup_while_blocked", .tool = "vlxpatch",
         .words = patch, .setup = PatchInputs,
         .options = SignalWhileOpening("IMG.VLX", SIGHUP), .status = 255, .lines = {PatchBanner, Target("GAME.BIN", "2000")}},
        {.name = "vlxpatch_101_console_on_full_device", .tool = "vlxpatch", .words = patch,
         .setup = PatchInputs, .options = Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }),
         .status = 101},
        // The binary must not take the handle of the closed standard output and get the console text.
        {.name = "vlxpatch_9_console_closed", .tool = "vlxpatch", .words = patch, .setup = PatchInputs,
         .options = WithoutHandles({1}), .status = 9},
        {.name = "vlxpatch_32_console_on_closed_pipe", .tool = "vlxpatch", .words = patch, .setup = PatchInputs,
         .options = Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), .status = EPIPE,
         .outputs = {"GAME.BIN"}},

        {.name = "vlxpatch_2_image_is_a_fifo", .tool = "vlxpatch", .words = {"GAME.BIN", "2000", "fifo"},
         .setup = Then(PatchInputs, Fifo("fifo")), .status = 2, .lines = {PatchBanner, Target("GAME.BIN", "2000")},
         .fatal = true},
        {.name = "vlxpatch_2_image_is_a_terminal", .tool = "vlxpatch", .words = {"GAME.BIN", "2000", "tty"},
         .setup = Then(PatchInputs, Terminal("tty")), .status = 2,
         .lines = {PatchBanner, Target("GAME.BIN", "2000")}, .fatal = true},
        {.name = "vlxpatch_2_image_is_a_device", .tool = "vlxpatch", .words = {"GAME.BIN", "2000", "/dev/zero"},
         .setup = PatchInputs, .status = 2, .lines = {PatchBanner, Target("GAME.BIN", "2000")}, .fatal = true},
        {.name = "vlxpatch_2_image_is_a_socket", .tool = "vlxpatch", .words = {"GAME.BIN", "2000", "socket"},
         .setup = Then(PatchInputs, Socket("socket")), .status = 2,
         .lines = {PatchBanner, Target("GAME.BIN", "2000")}, .fatal = true},
        // The null device stays an empty image, as it was.
        {.name = "vlxpatch_0_image_is_the_null_device", .tool = "vlxpatch", .words = {"GAME.BIN", "100", "/dev/null"},
         .setup = PatchInputs, .status = 0,
         .lines = {PatchBanner, Target("GAME.BIN", "100"), "Applying VLX file: /dev/null ...", "Done."}},
        // The image holds 10,000 of its 50,000 bytes by the time they are copied.
        {.name = "vlxpatch_100_image_shrinks", .tool = "vlxpatch", .words = patch,
         .setup = Then(PatchInputs, [](const TempDir& dir) { dir.Write("IMG.VLX", SeededBytes(50000, 4)); }),
         .options = ShrinksWhenRead("IMG.VLX", 10000), .status = 100,
         .lines = {PatchBanner, Target("GAME.BIN", "2000"), "Padding 1000 bytes...", "Applying VLX file: IMG.VLX ..."},
         .fatal = true, .outputs = {"GAME.BIN", "IMG.VLX"},
         .check = [](const TempDir& dir) {
             EXPECT_EQ(dir.Read("GAME.BIN"), SeededBytes(1000, 3) + std::string(1000, '\0') + SeededBytes(50000, 4).substr(0, 10000));
         }},
        // A FIFO as the binary cannot be positioned (ESPIPE, which has no row of its own).
        {.name = "vlxpatch_199_binary_is_a_fifo", .tool = "vlxpatch", .words = {"fifo.bin", "2000", "IMG.VLX"},
         .setup = Then(PatchInputs, Fifo("fifo.bin")), .status = 199,
         .lines = {PatchBanner, Target("fifo.bin", "2000"), "Padding 2000 bytes..."}, .fatal = true},

        // The file head copier reports unusable files itself.
        {.name = "headcopy_2_missing_origin", .tool = "headcopy", .words = {"NONE.BIN", "DST.BIN", "5000"},
         .setup = HeadInputs, .status = 2, .lines = {HeadBanner, missingOrigin}},
        {.name = "headcopy_2_origin_is_a_fifo", .tool = "headcopy", .words = {"fifo", "DST.BIN", "5000"},
         .setup = Then(HeadInputs, Fifo("fifo")), .status = 2, .lines = {HeadBanner, "Error: file \"fifo\" not found."}},
        {.name = "headcopy_2_origin_is_a_device", .tool = "headcopy", .words = {"/dev/zero", "DST.BIN", "5000"},
         .setup = HeadInputs, .status = 2, .lines = {HeadBanner, "Error: file \"/dev/zero\" not found."}},
        {.name = "headcopy_2_origin_is_a_terminal", .tool = "headcopy", .words = {"tty", "DST.BIN", "5000"},
         .setup = Then(HeadInputs, Terminal("tty")), .status = 2, .lines = {HeadBanner, "Error: file \"tty\" not found."}},
        // An origin that shrinks while it is copied holds fewer bytes than the size: the tool's own report.
        {.name = "headcopy_5_origin_shrinks", .tool = "headcopy", .words = head, .setup = HeadInputs,
         .options = ShrinksWhenRead("SRC.BIN", 3000), .status = 5,
         .lines = {HeadBanner, "Error: file \"SRC.BIN\" holds only 3000 bytes."}, .outputs = {"DST.BIN", "SRC.BIN"},
         .check = [](const TempDir& dir) { EXPECT_EQ(dir.Read("DST.BIN"), SeededBytes(10000, 5).substr(0, 3000)); }},
        {.name = "headcopy_3_destination_in_missing_directory", .tool = "headcopy",
         .words = {"SRC.BIN", "no/DST.BIN", "5000"}, .setup = HeadInputs, .status = 3,
         .lines = {HeadBanner, "Error: Couldn't create file \"no/DST.BIN\""}},
        // src.bin is SRC.BIN: a failed read of the directory in the check that tells them apart must
        // not let the destination be created over the origin once a later read works.
        {.name = "headcopy_162_directory_read_fails_in_the_lookup_of_the_destination", .tool = "headcopy",
         .words = {"SRC.BIN", "src.bin", "5000"}, .setup = HeadInputs, .injected = DirectoryReadFails("EIO"),
         .status = 162, .fatal = true},
        // dst.bin is DST.BIN, which every read of the directory fails to show: no second file is made.
        {.name = "headcopy_162_directory_reads_fail_in_the_lookup_of_the_destination", .tool = "headcopy",
         .words = {"SRC.BIN", "dst.bin", "5000"}, .setup = HeadInputs, .injected = DirectoryReadFails("EIO", "1+"),
         .status = 162, .fatal = true},
        {.name = "headcopy_4_no_free_handle_for_the_destination", .tool = "headcopy", .words = head,
         .setup = HeadInputs, .options = Options([](RunOptions& o) { o.openFilesLimit = 4; }),
         .status = 3, .lines = {HeadBanner, cannotCreate}},
        {.name = "headcopy_5_origin_is_a_directory", .tool = "headcopy", .words = {"srcdir", "DST.BIN", "5000"},
         .setup = HeadInputs, .status = 2, .lines = {HeadBanner, "Error: file \"srcdir\" not found."}},
        {.name = "headcopy_5_destination_may_not_be_written", .tool = "headcopy", .words = head,
         .setup = HeadInputs, .options = AsNobody(), .status = 3, .lines = {HeadBanner, cannotCreate}},
        {.name = "headcopy_101_full_device", .tool = "headcopy", .words = {"SRC.BIN", "/dev/full", "5000"},
         .setup = HeadInputs, .status = 101, .fatal = true},
        {.name = "headcopy_101_file_size_limit", .tool = "headcopy", .words = head, .setup = HeadInputs,
         .options = Options([](RunOptions& o) { o.fileSizeLimit = 3000; }), .status = 101,
         .fatal = true, .outputs = {"DST.BIN"}, .check = Shorter("DST.BIN", 5000, SeededBytes(10000, 5))},
        {.name = "headcopy_150_read_only_file_system", .tool = "headcopy",
         .words = {"SRC.BIN", "ro/DST.BIN", "5000"}, .setup = HeadInputs,
         .options = ReadOnlyMount("ro"), .status = 3,
         .lines = {HeadBanner, "Error: Couldn't create file \"ro/DST.BIN\""}},
        {.name = "headcopy_255_sigint_while_blocked", .tool = "headcopy",
         .words = head, .setup = HeadInputs,
         .options = SignalWhileOpening("SRC.BIN", SIGINT), .status = 255},
        {.name = "headcopy_255_sigterm_while_blocked", .tool = "headcopy",
         .words = head, .setup = HeadInputs,
         .options = SignalWhileOpening("SRC.BIN", SIGTERM), .status = 255},
        {.name = "headcopy_255_sigquit_while_writing", .tool = "headcopy",
         .words = {"BIG.BIN", "FIFO.BIN", "300000"},
         .setup = Then(HeadInputs,
                       [](const TempDir& dir) {
                           dir.Write("BIG.BIN", SeededBytes(300000, 6));
                           Fifo("FIFO.BIN")(dir);
                       }),
         .options = SignalWhileWriting(SIGQUIT), .status = 255},
        {.name = "headcopy_101_console_on_full_device", .tool = "headcopy",
         .words = {"NONE.BIN", "DST.BIN", "5000"}, .setup = HeadInputs,
         .options = Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), .status = 101},
        // A run that prints nothing loses nothing without standard output.
        {.name = "headcopy_0_console_closed_and_nothing_printed", .tool = "headcopy", .words = head,
         .setup = HeadInputs, .options = WithoutHandles({0, 1, 2}), .status = 0, .outputs = {"DST.BIN"},
         .check = [](const TempDir& dir) { EXPECT_EQ(dir.Read("DST.BIN"), SeededBytes(10000, 5).substr(0, 5000)); }},
        {.name = "headcopy_32_console_on_closed_pipe", .tool = "headcopy",
         .words = {"NONE.BIN", "DST.BIN", "5000"}, .setup = HeadInputs,
         .options = Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), .status = EPIPE},
    };
}
