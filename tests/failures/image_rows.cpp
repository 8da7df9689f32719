// Failure rows of the image builder, the image patcher and the file head copier.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <gtest/gtest.h>

#include "matrix.h"

namespace {

const std::string BuildBanner = "VLXBUILD v1.0 by Norvane";
const std::string PatchBanner = "VLXPATCH v1.0 by Norvane";
const std::string HeadBanner = "HEADCOPY v1.0 by Norvane";

void BuildInputs(const TempDir& dir) {
    dir.Write("a.bin", Bytes(3000, 1));
    dir.Write("b.bin", Bytes(40, 2));
    dir.Write("list.txt", "a.bin\r\nb.bin\r\n");
    mkdir((dir / "ro").c_str(), 0755);
}

// The lines of a build of list.txt up to "Creating <image>...".
std::vector<std::string> BuildLinesUpToCreating(const std::string& image) {
    return {BuildBanner, "Processing list.txt:", "- Adding a.bin to list", "- Adding b.bin to list",
            "Pre-processing header:", "- Offset 00000030h: a.bin (3000 bytes)", "- Offset 00000BF0h: b.bin (40 bytes)",
            "Sorting files...", "Creating " + image + "..."};
}

void PatchInputs(const TempDir& dir) {
    dir.Write("GAME.BIN", Bytes(1000, 3));
    dir.Write("IMG.VLX", Bytes(3000, 4));
    mkdir((dir / "ro").c_str(), 0755);
    dir.Write("ro/GAME.BIN", Bytes(1000, 3));
    mkdir((dir / "vlxdir").c_str(), 0755);
}

std::string Target(const std::string& binary, const std::string& offset) {
    return "Adding VLX to " + binary + " at offset " + offset + ":";
}

void HeadInputs(const TempDir& dir) {
    dir.Write("SRC.BIN", Bytes(10000, 5));
    dir.Write("DST.BIN", "an older destination");
    mkdir((dir / "ro").c_str(), 0755);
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
        {"vlxbuild_2_missing_list", "vlxbuild", {"nolist.txt", "out.vlx"}, BuildInputs, {}, 2,
         {BuildBanner, "Processing nolist.txt:"}, true, false, {}, NoMissing("out.vlx")},
        {"vlxbuild_3_image_in_missing_directory", "vlxbuild", {"list.txt", "nowhere/out.vlx"}, BuildInputs, {}, 3,
         BuildLinesUpToCreating("nowhere/out.vlx"), true},
        // One free handle: the list opens, and the probe of its first path finds none left.
        {"vlxbuild_4_no_free_handle", "vlxbuild", build, BuildInputs, Options([](RunOptions& o) { o.openFilesLimit = 4; }),
         4, {BuildBanner, "Processing list.txt:", "- Adding a.bin to list"}, true, false, {}, NoMissing("out.vlx")},
        {"vlxbuild_5_directory_as_list", "vlxbuild", {"ro", "out.vlx"}, BuildInputs, {}, 5,
         {BuildBanner, "Processing ro:"}, true},
        {"vlxbuild_5_image_may_not_be_written", "vlxbuild", build,
         Then(BuildInputs, [](const TempDir& dir) { dir.Write("out.vlx", "an older image"); }), AsNobody(), 5,
         BuildLinesUpToCreating("out.vlx"), true},
        {"vlxbuild_101_full_device", "vlxbuild", {"list.txt", "/dev/full"}, BuildInputs, {}, 101,
         BuildLinesUpToCreating("/dev/full"), true},
        {"vlxbuild_101_file_size_limit", "vlxbuild", build, BuildInputs,
         Options([](RunOptions& o) { o.fileSizeLimit = 2000; }), 101,
         [] {
             auto lines = BuildLinesUpToCreating("out.vlx");
             lines.push_back("Writing raw data: a.bin");
             return lines;
         }(),
         true, false, {"out.vlx"}, Shorter("out.vlx", 16384, std::string("MFS\0", 4))},
        {"vlxbuild_150_read_only_file_system", "vlxbuild", {"list.txt", "ro/out.vlx"}, BuildInputs, ReadOnlyMount("ro"), 150,
         BuildLinesUpToCreating("ro/out.vlx"), true},
        // Many small requests, one entry per line, until the address space is used up.
        {.name = "vlxbuild_203_list_beyond_memory", .tool = "vlxbuild", .words = {"huge.txt", "out.vlx"},
         .setup = Then(BuildInputs,
                       [](const TempDir& dir) {
                           std::string list;
                           for (int i = 0; i < 2000000; ++i) list += "b.bin\r\n";
                           dir.Write("huge.txt", list);
                       }),
         .options = Options([](RunOptions& o) { o.addressSpaceLimit = 60000L * 1024; }), .status = 203,
         .lines = {BuildBanner, "Processing huge.txt:", "- Adding b.bin to list"}, .fatal = true,
         .outputPrefix = true, .check = NoMissing("out.vlx")},
        {"vlxbuild_255_sigint_while_blocked", "vlxbuild", {"fifo.txt", "out.vlx"}, Then(BuildInputs, Fifo("fifo.txt")),
         Signal(SIGINT), 255, {BuildBanner, "Processing fifo.txt:"}, false, false, {}, NoMissing("out.vlx")},
        {"vlxbuild_255_sigquit_while_blocked", "vlxbuild", {"fifo.txt", "out.vlx"}, Then(BuildInputs, Fifo("fifo.txt")),
         Signal(SIGQUIT), 255, {BuildBanner, "Processing fifo.txt:"}, false, false, {}, NoMissing("out.vlx")},
        {"vlxbuild_255_sigint_while_writing", "vlxbuild", {"long.txt", "out.vlx"},
         Then(BuildInputs,
              [](const TempDir& dir) {
                  std::string list;
                  for (int i = 0; i < 4000; ++i) list += "missing-file-number-" + std::to_string(i) + ".bin\r\n";
                  dir.Write("long.txt", list);
              }),
         SignalWhileWriting(SIGINT), 255, {BuildBanner, "Processing long.txt:"}, false, true, {}, NoMissing("out.vlx")},
        {"vlxbuild_101_console_on_full_device", "vlxbuild", build, BuildInputs,
         Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), 101, {}, false, false, {}, NoMissing("out.vlx")},
        // Without standard output no file may take its handle, and the first line fails the run.
        {.name = "vlxbuild_9_console_closed", .tool = "vlxbuild", .words = build, .setup = BuildInputs,
         .options = WithoutHandles({1}), .status = 9, .check = NoMissing("out.vlx")},
        {"vlxbuild_32_console_on_closed_pipe", "vlxbuild", build, BuildInputs,
         Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), EPIPE, {}, false, false, {}, NoMissing("out.vlx")},

        // The image patcher.
        {"vlxpatch_2_missing_binary", "vlxpatch", {"NONE.BIN", "2000", "IMG.VLX"}, PatchInputs, {}, 2,
         {PatchBanner, Target("NONE.BIN", "2000")}, true},
        {"vlxpatch_2_missing_image", "vlxpatch", {"GAME.BIN", "2000", "NONE.VLX"}, PatchInputs, {}, 2,
         {PatchBanner, Target("GAME.BIN", "2000")}, true},
        {"vlxpatch_3_binary_in_missing_directory", "vlxpatch", {"no/GAME.BIN", "2000", "IMG.VLX"}, PatchInputs, {}, 3,
         {PatchBanner, Target("no/GAME.BIN", "2000")}, true},
        // One free handle (the program loader needs it too): the first file opens, the second finds none.
        {"vlxpatch_4_no_free_handle_for_the_image", "vlxpatch", patch, PatchInputs,
         Options([](RunOptions& o) { o.openFilesLimit = 4; }), 4, {PatchBanner, Target("GAME.BIN", "2000")}, true},
        {"vlxpatch_5_image_is_a_directory", "vlxpatch", {"GAME.BIN", "2000", "vlxdir"}, PatchInputs, {}, 5,
         {PatchBanner, Target("GAME.BIN", "2000")}, true},
        {"vlxpatch_5_binary_may_not_be_written", "vlxpatch", patch, PatchInputs, AsNobody(), 5,
         {PatchBanner, Target("GAME.BIN", "2000")}, true},
        {"vlxpatch_101_full_device", "vlxpatch", {"/dev/full", "100", "IMG.VLX"}, PatchInputs, {}, 101,
         {PatchBanner, Target("/dev/full", "100"), "Padding 100 bytes..."}, true},
        {"vlxpatch_101_file_size_limit", "vlxpatch", patch, PatchInputs,
         Options([](RunOptions& o) { o.fileSizeLimit = 2500; }), 101,
         {PatchBanner, Target("GAME.BIN", "2000"), "Padding 1000 bytes...", "Applying VLX file: IMG.VLX ..."}, true,
         false, {"GAME.BIN"}, Shorter("GAME.BIN", 5000, Bytes(1000, 3) + std::string(1000, '\0') + Bytes(3000, 4))},
        {"vlxpatch_150_read_only_file_system", "vlxpatch", {"ro/GAME.BIN", "2000", "IMG.VLX"}, PatchInputs,
         ReadOnlyMount("ro"), 150, {PatchBanner, Target("ro/GAME.BIN", "2000")}, true},
        {"vlxpatch_255_sigint_while_blocked", "vlxpatch", {"GAME.BIN", "2000", "FIFO.VLX"},
         Then(PatchInputs, Fifo("FIFO.VLX")), Signal(SIGINT), 255, {PatchBanner, Target("GAME.BIN", "2000")}},
        {"vlxpatch_255_sigquit_while_blocked", "vlxpatch", {"GAME.BIN", "2000", "FIFO.VLX"},
         Then(PatchInputs, Fifo("FIFO.VLX")), Signal(SIGQUIT), 255, {PatchBanner, Target("GAME.BIN", "2000")}},
        {"vlxpatch_101_console_on_full_device", "vlxpatch", patch, PatchInputs,
         Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), 101, {}},
        // The binary must not take the handle of the closed standard output and get the console text.
        {.name = "vlxpatch_9_console_closed", .tool = "vlxpatch", .words = patch, .setup = PatchInputs,
         .options = WithoutHandles({1}), .status = 9},
        {"vlxpatch_32_console_on_closed_pipe", "vlxpatch", patch, PatchInputs,
         Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), EPIPE, {}, false, false, {"GAME.BIN"}},

        // The file head copier reports unusable files itself.
        {"headcopy_2_missing_origin", "headcopy", {"NONE.BIN", "DST.BIN", "5000"}, HeadInputs, {}, 2,
         {HeadBanner, missingOrigin}},
        {"headcopy_3_destination_in_missing_directory", "headcopy", {"SRC.BIN", "no/DST.BIN", "5000"}, HeadInputs, {}, 3,
         {HeadBanner, "Error: Couldn't create file \"no/DST.BIN\""}},
        {"headcopy_4_no_free_handle_for_the_destination", "headcopy", head, HeadInputs,
         Options([](RunOptions& o) { o.openFilesLimit = 4; }), 3, {HeadBanner, cannotCreate}},
        {"headcopy_5_origin_is_a_directory", "headcopy", {"srcdir", "DST.BIN", "5000"}, HeadInputs, {}, 2,
         {HeadBanner, "Error: file \"srcdir\" not found."}},
        {"headcopy_5_destination_may_not_be_written", "headcopy", head, HeadInputs, AsNobody(), 3,
         {HeadBanner, cannotCreate}},
        {"headcopy_101_full_device", "headcopy", {"SRC.BIN", "/dev/full", "5000"}, HeadInputs, {}, 101, {}, true},
        {"headcopy_101_file_size_limit", "headcopy", head, HeadInputs,
         Options([](RunOptions& o) { o.fileSizeLimit = 3000; }), 101, {}, true, false, {"DST.BIN"},
         Shorter("DST.BIN", 5000, Bytes(10000, 5))},
        {"headcopy_150_read_only_file_system", "headcopy", {"SRC.BIN", "ro/DST.BIN", "5000"}, HeadInputs,
         ReadOnlyMount("ro"), 3, {HeadBanner, "Error: Couldn't create file \"ro/DST.BIN\""}},
        {"headcopy_255_sigint_while_blocked", "headcopy", {"FIFO.BIN", "DST.BIN", "5000"},
         Then(HeadInputs, Fifo("FIFO.BIN")), Signal(SIGINT), 255, {}},
        {"headcopy_255_sigquit_while_writing", "headcopy", {"BIG.BIN", "FIFO.BIN", "300000"},
         Then(HeadInputs,
              [](const TempDir& dir) {
                  dir.Write("BIG.BIN", Bytes(300000, 6));
                  Fifo("FIFO.BIN")(dir);
              }),
         SignalWhileWriting(SIGQUIT), 255, {}},
        {"headcopy_101_console_on_full_device", "headcopy", {"NONE.BIN", "DST.BIN", "5000"}, HeadInputs,
         Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), 101, {}},
        // A run that prints nothing loses nothing without standard output.
        {.name = "headcopy_0_console_closed_and_nothing_printed", .tool = "headcopy", .words = head,
         .setup = HeadInputs, .options = WithoutHandles({0, 1, 2}), .status = 0, .outputs = {"DST.BIN"},
         .check = [](const TempDir& dir) { EXPECT_EQ(dir.Read("DST.BIN"), Bytes(10000, 5).substr(0, 5000)); }},
        {"headcopy_32_console_on_closed_pipe", "headcopy", {"NONE.BIN", "DST.BIN", "5000"}, HeadInputs,
         Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), EPIPE, {}},
    };
}
