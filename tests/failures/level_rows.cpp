// Failure rows of the level pack splitter and the level joiner.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <gtest/gtest.h>

#include "matrix.h"

namespace {

// A level of three rows, and a level of 19 rows that is too big.
const std::string SmallLevel = "; First\r\n#####\r\n#@$.#\r\n#####\r\n\r\n";
std::string TooBigLevel() {
    std::string level;
    for (int row = 0; row < 19; ++row) level += "#   #\r\n";
    return level + "\r\n";
}

void PackInputs(const TempDir& dir) {
    dir.Write("pack.txt", SmallLevel + TooBigLevel() + SmallLevel);
    mkdir((dir / "packdir").c_str(), 0755);
}

// The joiner's inputs: two level files and a compressor that puts a "P" before a level's bytes.
void JoinInputs(const TempDir& dir, const std::string& compressorBody) {
    dir.Write("A.LEV", "aaa");
    dir.Write("B.LEV", "bbbb");
    dir.Write("APACK.EXE", "#!/bin/sh\n" + compressorBody);
    chmod((dir / "APACK.EXE").c_str(), 0755);
    mkdir((dir / "ro").c_str(), 0755);
    mkdir((dir / "joined").c_str(), 0755);
}
const std::string Prefixing = "{ printf P; cat \"$1\"; } > \"$2\"\n";
void JoinDefault(const TempDir& dir) { JoinInputs(dir, Prefixing); }
const std::vector<std::string> PhaseOne = {"A.LEV A.APK", "B.LEV B.APK"};
const std::set<std::string> Packed = {"A.APK", "B.APK"};
const std::string Joined = std::string("TSRL") + '\4' + '\0' + "Paaa" + '\5' + '\0' + "Pbbbb" + std::string(4, '\0');

}  // namespace

std::vector<FailureRow> LevelToolRows() {
    std::vector<std::string> carve = {"pack.txt"};
    std::vector<std::string> join = {"JOINED.BIN"};
    return {
        // The level pack splitter: only the fatal report, since it prints no banner in a run.
        {"lvlcarve_2_missing_pack", "lvlcarve", {"none.txt"}, PackInputs, {}, 2, {}, true},
        {"lvlcarve_3_pack_in_missing_directory", "lvlcarve", {"no/pack.txt"}, PackInputs, {}, 3, {}, true},
        {"lvlcarve_4_no_free_handle", "lvlcarve", carve, PackInputs, Options([](RunOptions& o) { o.openFilesLimit = 4; }),
         4, {}, true, false, {}, NoMissing("00000001.lev")},
        {"lvlcarve_5_pack_is_a_directory", "lvlcarve", {"packdir"}, PackInputs, {}, 5, {}, true},
        {"lvlcarve_5_level_file_may_not_be_written", "lvlcarve", carve,
         Then(PackInputs, [](const TempDir& dir) { dir.Write("00000001.lev", "an older level"); }), AsNobody(), 5, {}, true},
        {"lvlcarve_101_file_size_limit", "lvlcarve", {"long.txt"},
         Then(PackInputs, [](const TempDir& dir) { dir.Write("long.txt", std::string(200, '#') + "\r\n" + std::string(200, '#')); }),
         Options([](RunOptions& o) { o.fileSizeLimit = 100; }), 101, {}, true, false, {"00000001.lev"},
         Shorter("00000001.lev", 2 * 202, std::string(200, '#'))},
        {"lvlcarve_150_read_only_file_system", "lvlcarve", carve, PackInputs,
         ReadOnlyMount(), 150, {}, true},
        {"lvlcarve_255_sigint_while_blocked", "lvlcarve", {"fifo.txt"},
         Then(PackInputs, Fifo("fifo.txt")),
         Signal(SIGINT), 255, {}},
        {"lvlcarve_255_sigquit_while_writing", "lvlcarve", {"big.txt"},
         Then(PackInputs,
              [](const TempDir& dir) {
                  std::string pack;
                  for (int i = 0; i < 5000; ++i) pack += TooBigLevel();
                  dir.Write("big.txt", pack);
              }),
         SignalWhileWriting(SIGQUIT), 255, {"Level 1 is too big", "Level 2 is too big"}, false, true},
        {"lvlcarve_101_console_on_full_device", "lvlcarve", carve, PackInputs,
         Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), 101, {}, false, false, {"00000001.lev"},
         NoMissing("00000003.lev")},
        {.name = "lvlcarve_9_console_closed", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = WithoutHandles({1}), .status = 9, .outputs = {"00000001.lev"}, .check = NoMissing("00000003.lev")},
        {"lvlcarve_32_console_on_closed_pipe", "lvlcarve", carve, PackInputs,
         Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), EPIPE, {}, false, false,
         {"00000001.lev", "00000003.lev"}},

        // The level joiner.
        {"lvlmerge_2_no_compressor", "lvlmerge", join,
         Then(JoinDefault, [](const TempDir& dir) { std::remove((dir / "APACK.EXE").c_str()); }), {}, 1,
         {"A.LEV A.APK", "Dos error #2 while processing A.LEV"}, false, false, {}, NoMissing("JOINED.BIN")},
        {"lvlmerge_3_destination_in_missing_directory", "lvlmerge", {"no/JOINED.BIN"}, JoinDefault, {}, 3, PhaseOne, true,
         false, Packed},
        // One free handle: the destination takes it, and the search for the compressed files finds
        // none left. A failed search must not pass for an empty one.
        {"lvlmerge_4_no_free_handle", "lvlmerge", join,
         [](const TempDir& dir) {
             dir.Write("A.APK", "Paaa");
             dir.Write("B.APK", "Pbbbb");
         },
         Options([](RunOptions& o) { o.openFilesLimit = 4; }), 4, {}, true, false, {"JOINED.BIN"},
         Shorter("JOINED.BIN", Joined.size(), Joined)},
        {"lvlmerge_5_destination_is_a_directory", "lvlmerge", {"joined"}, JoinDefault, {}, 5, PhaseOne, true, false,
         Packed},
        {"lvlmerge_5_destination_may_not_be_written", "lvlmerge", join,
         Then(JoinDefault, [](const TempDir& dir) { dir.Write("JOINED.BIN", "an older joined file"); }), AsNobody(), 5,
         PhaseOne, true, false, Packed},
        {"lvlmerge_101_full_device", "lvlmerge", {"/dev/full"}, JoinDefault, {}, 101, PhaseOne, true, false, Packed},
        {"lvlmerge_101_file_size_limit", "lvlmerge", join, JoinDefault,
         Options([](RunOptions& o) { o.fileSizeLimit = 10; }), 101, PhaseOne, true, false,
         {"A.APK", "B.APK", "JOINED.BIN"}, Shorter("JOINED.BIN", Joined.size(), Joined)},
        {"lvlmerge_150_read_only_file_system", "lvlmerge", {"ro/JOINED.BIN"}, JoinDefault,
         ReadOnlyMount("ro"), 150, PhaseOne, true, false,
         Packed},
        // The tool waits for the compressor, which a terminal's Ctrl-C ends together with it.
        {"lvlmerge_255_sigint_while_the_compressor_runs", "lvlmerge", join,
         [](const TempDir& dir) { JoinInputs(dir, "sleep 30\n" + Prefixing); }, Signal(SIGINT, true), 255,
         {"A.LEV A.APK"}, false, false, {}, NoMissing("JOINED.BIN")},
        {"lvlmerge_255_sigquit_while_the_compressor_runs", "lvlmerge", join,
         [](const TempDir& dir) { JoinInputs(dir, "sleep 30\n" + Prefixing); }, Signal(SIGQUIT, true), 255,
         {"A.LEV A.APK"}, false, false, {}, NoMissing("JOINED.BIN")},
        {"lvlmerge_255_sigint_while_writing", "lvlmerge", {"FIFO.BIN"},
         [](const TempDir& dir) {
             JoinInputs(dir, "head -c 60000 /dev/zero > \"$2\"\n");
             Fifo("FIFO.BIN")(dir);
         },
         SignalWhileWriting(SIGINT), 255, PhaseOne, false, false, Packed},
        {"lvlmerge_101_console_on_full_device", "lvlmerge", join, JoinDefault,
         Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), 101, {}, false, false, {}, NoMissing("A.APK")},
        {.name = "lvlmerge_9_console_closed", .tool = "lvlmerge", .words = join, .setup = JoinDefault,
         .options = WithoutHandles({1}), .status = 9, .check = NoMissing("A.APK")},
        {"lvlmerge_32_console_on_closed_pipe", "lvlmerge", join, JoinDefault,
         Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), EPIPE, {}, false, false, {}, NoMissing("A.APK")},
    };
}
