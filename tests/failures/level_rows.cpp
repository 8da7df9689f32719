// Failure rows of the level pack splitter and the level joiner.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A pack of 5000 levels that are all too big: a line each, enough to fill any pipe.
void BigPackInputs(const TempDir& dir) {
    std::string pack;
    for (int i = 0; i < 5000; ++i) pack += TooBigLevel();
    dir.Write("big.txt", pack);
}
std::vector<std::string> BigPackLines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 5000; ++i) lines.push_back("Level " + std::to_string(i) + " is too big");
    return lines;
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
// A compressor that, asked to end, writes "T" as its output and ends; it says when it is ready.
// Its sleep holds no console handle, so one that outlives it holds up no reader.
const std::string EndsOnRequest =
    "trap 'kill $! 2>/dev/null; printf T > \"$2\"; exit 143' TERM HUP\n"
    ": > started\n"
    "sleep 30 > /dev/null 2>&1 &\n"
    "wait $!\n";
// A compressor that works until a keyboard interrupt ends it, and says when it has begun. It works in
// the shell itself: a shell waiting for a program puts off a Ctrl-C that came before that program
// began until the program ends by itself.
const std::string WorksUntilInterrupted = ": > started\nwhile :; do :; done\n";
// The signal once the tool waits for a compressor that is ready for it (to its process group: as a
// terminal sends it).
Making SignalOnceStarted(int signal, bool group = false) {
    Making sleeping = Signal(signal, group);
    return [sleeping](const TempDir& dir, RunOptions& o) {
        sleeping(dir, o);
        o.signalOnceExists = "started";
    };
}
Setup Holds(const std::string& name, const std::string& bytes) {
    return [=](const TempDir& dir) { EXPECT_EQ(dir.Read(name), bytes) << name; };
}
// A symbolic link that may dangle until the run makes its target.
Setup Link(const std::string& target, const std::string& name) {
    return [=](const TempDir& dir) { ASSERT_EQ(symlink(target.c_str(), (dir / name).c_str()), 0); };
}
// The compressor of A.LEV also makes a second name for its compressed file (a hard link).
std::string LinksTheFirstAs(const std::string& name) {
    return Prefixing + "if [ \"$1\" = A.LEV ]; then ln \"$2\" " + name + "; fi\n";
}
const std::vector<std::string> PhaseOne = {"A.LEV A.APK", "B.LEV B.APK"};
const std::set<std::string> Packed = {"A.APK", "B.APK"};
const std::string Joined = std::string("TSRL") + '\4' + '\0' + "Paaa" + '\5' + '\0' + "Pbbbb" + std::string(4, '\0');

}  // namespace

std::vector<FailureRow> LevelToolRows() {
    std::vector<std::string> carve = {"pack.txt"};
    std::vector<std::string> join = {"JOINED.BIN"};
    return {
        // The level pack splitter: only the fatal report, since it prints no banner in a run.
        {.name = "lvlcarve_2_missing_pack", .tool = "lvlcarve", .words = {"none.txt"}, .setup = PackInputs,
         .status = 2, .fatal = true},
        {.name = "lvlcarve_3_pack_in_missing_directory", .tool = "lvlcarve", .words = {"no/pack.txt"},
         .setup = PackInputs, .status = 3, .fatal = true},
        {.name = "lvlcarve_4_no_free_handle", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = Options([](RunOptions& o) { o.openFilesLimit = 4; }), .status = 4, .fatal = true,
         .check = Absent("00000001.lev")},
        // The lookup of a level file's name (00000001.LEV might be there) cannot read the directory.
        {.name = "lvlcarve_162_directory_read_fails_in_the_lookup_of_a_level_file", .tool = "lvlcarve",
         .words = carve, .setup = PackInputs, .injected = FailingCall("getdents64", ".", "EIO"), .status = 162,
         .fatal = true, .check = Absent("00000001.lev")},
        {.name = "lvlcarve_5_pack_is_a_directory", .tool = "lvlcarve", .words = {"packdir"},
         .setup = PackInputs, .status = 5, .fatal = true},
        {.name = "lvlcarve_5_level_file_may_not_be_written", .tool = "lvlcarve", .words = carve,
         .setup = Then(PackInputs, [](const TempDir& dir) { dir.Write("00000001.lev", "an older level"); }),
         .options = AsNobody(), .status = 5, .fatal = true},
        {.name = "lvlcarve_101_file_size_limit", .tool = "lvlcarve", .words = {"long.txt"},
         .setup = Then(PackInputs,
                       [](const TempDir& dir) {
                           dir.Write("long.txt", std::string(200, '#') + "\r\n" + std::string(200, '#'));
                       }),
         .options = Options([](RunOptions& o) { o.fileSizeLimit = 100; }), .status = 101, .fatal = true,
         .outputs = {"00000001.lev"}, .check = Shorter("00000001.lev", 2 * 202, std::string(200, '#'))},
        // A pack cut in its third level's rows once it is open: the levels finished before stay, the
        // cut one is not written, and the end of the pack is a failed read.
        {.name = "lvlcarve_100_pack_shrinks", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = ShrinksWhenRead("pack.txt", static_cast<long>(SmallLevel.size() + TooBigLevel().size() + 16)),
         .status = 100, .lines = {"Level 2 is too big"}, .fatal = true, .outputs = {"pack.txt", "00000001.lev"},
         .check = Then(Holds("00000001.lev", "; First\r\n#####\r\n#@$.#\r\n#####\r\n"), Absent("00000003.lev"))},
        {.name = "lvlcarve_150_read_only_file_system", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = ReadOnlyMount(), .status = 150, .fatal = true},
        {.name = "lvlcarve_255_sigint_while_blocked", .tool = "lvlcarve", .words = carve,
         .setup = PackInputs, .options = SignalWhileOpening("pack.txt", SIGINT), .status = 255},
        {.name = "lvlcarve_255_sigquit_while_writing", .tool = "lvlcarve", .words = {"big.txt"},
         .setup = Then(PackInputs, BigPackInputs), .options = SignalWhileWriting(SIGQUIT), .status = 255,
         .lines = BigPackLines(), .outputCut = true},
        {.name = "lvlcarve_255_sighup_while_blocked", .tool = "lvlcarve", .words = carve,
         .setup = PackInputs, .options = SignalWhileOpening("pack.txt", SIGHUP), .status = 255},
        {.name = "lvlcarve_255_sigterm_with_a_stalled_reader", .tool = "lvlcarve", .words = {"big.txt"},
         .setup = Then(PackInputs, BigPackInputs), .options = SignalWithStalledReader(SIGTERM), .status = 255,
         .lines = BigPackLines(), .outputCut = true},
        {.name = "lvlcarve_255_sigterm_just_after_a_block_reached_the_log", .tool = "lvlcarve", .words = {"big.txt"},
         .setup = Then(PackInputs, BigPackInputs), .options = SignalJustAfterConsoleWrite(SIGTERM, "log.txt"),
         .status = 255, .outputs = {"log.txt"}, .check = PrefixOf("log.txt", CrLf(BigPackLines()))},
        {.name = "lvlcarve_101_console_on_full_device", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), .status = 101,
         .outputs = {"00000001.lev"}, .check = Absent("00000003.lev")},
        {.name = "lvlcarve_9_console_closed", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = WithoutHandles({1}), .status = 9, .outputs = {"00000001.lev"}, .check = Absent("00000003.lev")},
        {.name = "lvlcarve_32_console_on_closed_pipe", .tool = "lvlcarve", .words = carve, .setup = PackInputs,
         .options = Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), .status = EPIPE,
         .outputs = {"00000001.lev", "00000003.lev"}},

        // The level joiner.
        {.name = "lvlmerge_2_no_compressor", .tool = "lvlmerge", .words = join,
         .setup = Then(JoinDefault, [](const TempDir& dir) { std::remove((dir / "APACK.EXE").c_str()); }),
         .status = 1, .lines = {"A.LEV A.APK", "Dos error #2 while processing A.LEV"},
         .check = Absent("JOINED.BIN")},
        {.name = "lvlmerge_3_destination_in_missing_directory", .tool = "lvlmerge", .words = {"no/JOINED.BIN"},
         .setup = JoinDefault, .status = 3, .lines = PhaseOne, .fatal = true, .outputs = Packed},
        // One free handle: the destination takes it, and the search for the compressed files finds
        // none left. A failed search must not pass for an empty one.
        {.name = "lvlmerge_4_no_free_handle", .tool = "lvlmerge", .words = join,
         .setup = [](const TempDir& dir) {
                 dir.Write("A.APK", "Paaa");
                 dir.Write("B.APK", "Pbbbb");
             },
         .options = Options([](RunOptions& o) { o.openFilesLimit = 4; }), .status = 4, .fatal = true,
         .outputs = {"JOINED.BIN"}, .check = Shorter("JOINED.BIN", Joined.size(), Joined)},
        // A name of a search that cannot be looked at (a device error; EOVERFLOW has no code of its
        // own) fails the search, rather than leaving a level out of the joined file.
        {.name = "lvlmerge_162_level_file_cannot_be_looked_at", .tool = "lvlmerge", .words = join,
         .setup = JoinDefault, .injected = FailingCall("%%stat", "B.LEV", "EIO"), .status = 162, .fatal = true,
         .check = Absent("A.APK")},
        {.name = "lvlmerge_199_level_file_cannot_be_looked_at", .tool = "lvlmerge", .words = join,
         .setup = JoinDefault, .injected = FailingCall("%%stat", "B.LEV", "EOVERFLOW"), .status = 199,
         .fatal = true, .check = Absent("A.APK")},
        // C.APK is no level's, and is joined as the last level.
        {.name = "lvlmerge_162_compressed_file_cannot_be_looked_at", .tool = "lvlmerge", .words = join,
         .setup = Then(JoinDefault, [](const TempDir& dir) { dir.Write("C.APK", "Pcc"); }),
         .injected = FailingCall("%%stat", "C.APK", "EIO"), .status = 162, .lines = PhaseOne, .fatal = true,
         .outputs = {"A.APK", "B.APK", "JOINED.BIN"},
         .check = Shorter("JOINED.BIN", Joined.size() + 5, Joined.substr(0, Joined.size() - 4) + "\3\0Pcc")},
        {.name = "lvlmerge_5_destination_is_a_directory", .tool = "lvlmerge", .words = {"joined"},
         .setup = JoinDefault, .status = 5, .lines = PhaseOne, .fatal = true, .outputs = Packed},
        {.name = "lvlmerge_5_destination_may_not_be_written", .tool = "lvlmerge", .words = join,
         .setup = Then(JoinDefault, [](const TempDir& dir) { dir.Write("JOINED.BIN", "an older joined file"); }),
         .options = AsNobody(), .status = 5, .lines = PhaseOne, .fatal = true, .outputs = Packed},
        {.name = "lvlmerge_101_full_device", .tool = "lvlmerge", .words = {"/dev/full"}, .setup = JoinDefault,
         .status = 101, .lines = PhaseOne, .fatal = true, .outputs = Packed},
        {.name = "lvlmerge_101_file_size_limit", .tool = "lvlmerge", .words = join, .setup = JoinDefault,
         .options = Options([](RunOptions& o) { o.fileSizeLimit = 10; }), .status = 101,
         .lines = PhaseOne, .fatal = true, .outputs = {"A.APK", "B.APK", "JOINED.BIN"},
         .check = Shorter("JOINED.BIN", Joined.size(), Joined)},
        // A compressed file that shrinks once its size word is written fails the join.
        {.name = "lvlmerge_100_compressed_file_shrinks", .tool = "lvlmerge", .words = join, .setup = JoinDefault,
         .options = ShrinksWhenRead("A.APK", 2), .status = 100, .lines = PhaseOne, .fatal = true,
         .outputs = {"A.APK", "B.APK", "JOINED.BIN"},
         .check = Shorter("JOINED.BIN", Joined.size(), std::string("TSRL\4\0Pa", 8))},
        {.name = "lvlmerge_150_read_only_file_system", .tool = "lvlmerge", .words = {"ro/JOINED.BIN"},
         .setup = JoinDefault, .options = ReadOnlyMount("ro"), .status = 150, .lines = PhaseOne,
         .fatal = true, .outputs = Packed},
        // The tool waits for the compressor, which a terminal's Ctrl-C ends together with it.
        {.name = "lvlmerge_255_sigint_while_the_compressor_runs", .tool = "lvlmerge", .words = join,
         .setup = [](const TempDir& dir) { JoinInputs(dir, WorksUntilInterrupted + Prefixing); },
         .options = SignalOnceStarted(SIGINT, true), .status = 255, .lines = {"A.LEV A.APK"},
         .outputs = {"started"}, .check = Absent("JOINED.BIN")},
        {.name = "lvlmerge_255_sigquit_while_the_compressor_runs", .tool = "lvlmerge", .words = join,
         .setup = [](const TempDir& dir) { JoinInputs(dir, WorksUntilInterrupted + Prefixing); },
         .options = SignalOnceStarted(SIGQUIT, true), .status = 255, .lines = {"A.LEV A.APK"},
         .outputs = {"started"}, .check = Absent("JOINED.BIN")},
        // SIGTERM and SIGHUP to the tool alone go on to the compressor, and the tool waits for it:
        // the compressor's last word is written before the tool has ended.
        {.name = "lvlmerge_255_sigterm_while_the_compressor_runs", .tool = "lvlmerge", .words = join,
         .setup = [](const TempDir& dir) { JoinInputs(dir, EndsOnRequest + Prefixing); },
         .options = SignalOnceStarted(SIGTERM), .status = 255, .lines = {"A.LEV A.APK"},
         .outputs = {"A.APK", "started"}, .check = Then(Absent("JOINED.BIN"), Holds("A.APK", "T"))},
        {.name = "lvlmerge_255_sighup_while_the_compressor_runs", .tool = "lvlmerge", .words = join,
         .setup = [](const TempDir& dir) { JoinInputs(dir, EndsOnRequest + Prefixing); },
         .options = SignalOnceStarted(SIGHUP), .status = 255, .lines = {"A.LEV A.APK"},
         .outputs = {"A.APK", "started"}, .check = Then(Absent("JOINED.BIN"), Holds("A.APK", "T"))},
        {.name = "lvlmerge_255_sigint_while_writing", .tool = "lvlmerge", .words = {"FIFO.BIN"},
         .setup = [](const TempDir& dir) {
                 JoinInputs(dir, "head -c 60000 /dev/zero > \"$2\"\n");
                 Fifo("FIFO.BIN")(dir);
             },
         .options = SignalWhileWriting(SIGINT), .status = 255, .lines = PhaseOne, .outputs = Packed},
        // A dangling link stands for its target, which creating the link's name would create.
        {.name = "lvlmerge_1_destination_is_a_dangling_link_to_a_compressed_file", .tool = "lvlmerge",
         .words = join, .setup = Then(JoinDefault, Link("A.APK", "JOINED.BIN")), .status = 1,
         .lines = {"Error: JOINED.BIN is the compressed file of A.LEV"}, .check = Absent("A.APK")},
        {.name = "lvlmerge_1_compressed_file_is_a_dangling_link_to_another", .tool = "lvlmerge", .words = join,
         .setup = Then(JoinDefault, Link("A.APK", "B.APK")), .status = 1,
         .lines = {"Error: A.LEV and B.LEV compress into the same file A.APK"}, .check = Absent("A.APK")},
        {.name = "lvlmerge_1_compressed_file_links_to_a_level_file", .tool = "lvlmerge", .words = join,
         .setup = Then(JoinDefault, Link("A.LEV", "B.APK")), .status = 1,
         .lines = {"Error: B.APK is the level file A.LEV"}, .check = Absent("A.APK")},
        // Names that reach a file only once phase 1 has made it: each is refused just before it
        // would be written, and nothing more is written.
        {.name = "lvlmerge_1_destination_linked_to_a_compressed_file_during_the_run", .tool = "lvlmerge",
         .words = join, .setup = [](const TempDir& dir) { JoinInputs(dir, LinksTheFirstAs("JOINED.BIN")); },
         .status = 1, .lines = {"A.LEV A.APK", "B.LEV B.APK", "Error: JOINED.BIN is the compressed file of A.LEV"},
         .outputs = {"A.APK", "B.APK", "JOINED.BIN"}, .check = Holds("A.APK", "Paaa")},
        {.name = "lvlmerge_1_compressed_file_linked_to_another_during_the_run", .tool = "lvlmerge", .words = join,
         .setup = [](const TempDir& dir) { JoinInputs(dir, LinksTheFirstAs("B.APK")); }, .status = 1,
         .lines = {"A.LEV A.APK", "Error: A.LEV and B.LEV compress into the same file A.APK"},
         .outputs = {"A.APK", "B.APK"}, .check = Then(Holds("A.APK", "Paaa"), Absent("JOINED.BIN"))},
        {.name = "lvlmerge_101_console_on_full_device", .tool = "lvlmerge", .words = join, .setup = JoinDefault,
         .options = Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), .status = 101,
         .check = Absent("A.APK")},
        {.name = "lvlmerge_9_console_closed", .tool = "lvlmerge", .words = join, .setup = JoinDefault,
         .options = WithoutHandles({1}), .status = 9, .check = Absent("A.APK")},
        {.name = "lvlmerge_32_console_on_closed_pipe", .tool = "lvlmerge", .words = join, .setup = JoinDefault,
         .options = Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), .status = EPIPE,
         .check = Absent("A.APK")},
    };
}
