// The level joiner's driver: its console texts, phase 1 (compress) and phase 2 (join).
#include "lvlmerge.h"

#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "binary_file.h"
#include "command_text.h"
#include "console.h"
#include "file_roles.h"
#include "file_search.h"
#include "integer_text.h"
#include "joined_file.h"
#include "probe.h"
#include "program_start.h"
#include "same_file.h"
#include "tool_frame.h"

namespace lvlmerge {
using namespace support;
namespace {

constexpr std::string_view BannerLine = "Tessarel Level Joiner v1.0 by Norvane";
constexpr std::string_view SearchLine = "Will search current dir for .LEV files, compress them with APACK.EXE";
constexpr std::string_view JoinLine = "and join the compressed files on a single binary.";
constexpr std::string_view UsageLine = "Usage: LVLMERGE <dest>";
constexpr std::string_view DosErrorStart = "Dos error #";
constexpr std::string_view DosErrorMiddle = " while processing ";
constexpr std::string_view FailedStart = "Error: APACK.EXE failed on ";
constexpr std::string_view ExitStatusStart = " (exit status ";
constexpr std::string_view SignalStart = " (signal ";
constexpr std::string_view CloseBracket = ")";
constexpr std::string_view NoOutputEnd = " (no output file)";
constexpr std::string_view TooBigMiddle = " is too big to join (";
constexpr std::string_view TooBigEnd = " bytes, at most 65535)";
constexpr std::string_view OptionEnd = " would be an option to APACK.EXE";
constexpr std::string_view DeviceEnd = " is a device name";

constexpr int FailureStatus = 1;

// A search that fails, rather than running out of names, would leave levels out of the joined file
// without a word; it ends the tool like a failed file operation.
void EndSearch(int status, Here here = Here::current()) {
    if (status != SearchNoMoreFiles) FatalStop(status, here);
}

// Every level file of the current directory, in name order.
std::vector<std::string> FindLevelFiles() {
    std::vector<std::string> levels;
    FileSearch search;
    int status = search.First(LevelPattern);
    for (; status == 0; status = search.Next()) levels.push_back(search.Name());
    EndSearch(status);
    return levels;
}

// Phase 2: every compressed file of the current directory, in name order, behind the magic.
int JoinPackedLevels(std::string_view destination) {
    BinaryFile joined;
    Create(joined, destination);
    const std::optional<FileIdentity> joinedIdentity = IdentityOf(joined);
    WriteMagic(joined);
    FileSearch search;
    int status = search.First(PackedPattern);
    for (; status == 0; status = search.Next()) {
        const std::string& name = search.Name();
        // A destination named like a compressed file must not grow into itself.
        if (SameFile(IdentityOf(name), joinedIdentity)) continue;
        AppendResult appended = AppendPacked(joined, name);
        if (!appended.appended) {
            ConsoleLine({ErrorStart, name, TooBigMiddle, DecimalText(appended.size), TooBigEnd});
            Close(joined);
            return FailureStatus;
        }
    }
    EndSearch(status);
    WriteEndMarker(joined);
    Close(joined);
    return 0;
}

// Before anything runs: a level file the compressor cannot be given by its name. Refused like a
// file in two roles, with the destination not created.
bool RefuseLevelNames(const std::vector<std::string>& levels) {
    for (const std::string& level : levels) {
        switch (vlxformat::FaultOfLevelName(level)) {
        case vlxformat::LevelNameFault::None: break;
        case vlxformat::LevelNameFault::ReadAsOption: ConsoleLine({ErrorStart, level, OptionEnd}); return true;
        case vlxformat::LevelNameFault::DeviceName: ConsoleLine({ErrorStart, level, DeviceEnd}); return true;
        }
    }
    return false;
}

}  // namespace

int CompressLevel(std::string_view name) {
    CompressCommand command = MakeCompressCommand(name);
    ConsoleLine({command.text});
    // The compressor writes to the same console: what the tool printed goes out first.
    FlushText(StandardOutput());
    CheckIo(Here::current());

    // A compressed file left from an earlier run is no output of this one: one the compressor did
    // not write is as missing as no file at all.
    const std::optional<FileStamp> earlier = ProbeStamp(command.packedName);
    ProgramEnd end = RunProgramAndWait(CompressorName, command.levelName, command.packedName);

    if (end.startStatus != 0) {
        ConsoleLine({DosErrorStart, DecimalText(end.startStatus), DosErrorMiddle, name});
        return FailureStatus;
    }
    if (end.interrupted) return InterruptStatus;
    // A level the compressor did not turn into its compressed file must not silently go missing
    // from the joined file, moving every later level one place.
    if (end.signal != 0) {
        ConsoleLine({FailedStart, name, SignalStart, DecimalText(end.signal), CloseBracket});
        return FailureStatus;
    }
    if (end.exitStatus != 0) {
        ConsoleLine({FailedStart, name, ExitStatusStart, DecimalText(end.exitStatus), CloseBracket});
        return FailureStatus;
    }
    const std::optional<FileStamp> made = ProbeStamp(command.packedName);
    if (!made || made == earlier || !ProbeFile(command.packedName)) {
        ConsoleLine({FailedStart, name, NoOutputEnd});
        return FailureStatus;
    }
    return 0;
}

int RunLvlMerge() {
    if (ArgCount() < 1) {
        for (std::string_view line : {BannerLine, SearchLine, JoinLine, UsageLine}) ConsoleLine({line});
        return UsageStatus;
    }
    const std::string destination = ArgName(1);
    const std::vector<std::string> levels = FindLevelFiles();
    if (RefuseLevelNames(levels)) return FailureStatus;
    FileRoles roles(destination, levels);
    if (roles.RefuseBeforeStart()) return FailureStatus;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (roles.RefuseBeforeCompressing(i)) return FailureStatus;
        if (int stop = CompressLevel(levels[i])) return stop;
        roles.NoteCompressed(i);
    }
    if (roles.RefuseBeforeJoining()) return FailureStatus;
    return JoinPackedLevels(destination);
}

}  // namespace lvlmerge
