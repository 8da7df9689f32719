// The apack driver: options, the directions, the refusals that keep a file or a terminal safe, and one
// line on standard error for any failure.
#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "parser.h"
#include "options.h"
#include "own_files.h"
#include "own_tool.h"
#include "progress.h"
#include "unpack.h"
#include "utf8_path.h"

#ifndef APACK_VERSION
#error "APACK_VERSION comes from the project's version in CMake"
#endif

namespace apack {
using namespace support;
namespace {

constexpr const char* UsageText =
    "usage: apack [-1..-9] [-d|-t] [-cfkmqv] [-o FILE] [FILE...]  (- for standard input or output)";
// The options, by letter: the table gives their parsing and the option lines of --help.
constexpr OptionRule OptionTable[] = {
    FlagOption('1', '1', "fast", "level: -1 fastest, -6 the default, -9 (--best) smallest, slowest", "-1 .. -9, --fast, --best"),
    FlagOption('2', '2', {}), FlagOption('3', '3', {}), FlagOption('4', '4', {}), FlagOption('5', '5', {}),
    FlagOption('6', '6', {}), FlagOption('7', '7', {}), FlagOption('8', '8', {}), FlagOption('9', '9', "best"),
    FlagOption('c', 'c', "stdout", "write to standard output"),
    ValueOption('o', 'o', "output", "FILE", "write FILE, the output of the one input"),
    FlagOption('m', 'm', "multiple", "every name is an input, two names too: each FILE to FILE.apk"),
    FlagOption('d', 'd', "decompress", "decompress"),
    FlagOption('t', 't', "test", "decompress and check, write nothing (status 0, or 4 for a bad stream)"),
    FlagOption('f', 'f', "force", "replace an existing FILE.apk or -o FILE; compressed data on a terminal"),
    FlagOption('k', 'k', "keep", "keep the input (it always is)"),
    FlagOption('q', 'q', "quiet", "no progress line"),
    FlagOption('v', 'v', "verbose", "one line on standard error: names, sizes, share saved, time"),
    FlagOption('h', 'h', "help"),
    FlagOption('V', 'V', "version"),
};
constexpr std::size_t HelpColumn = 16;

const std::string& HelpText() {
    static const std::string text =
        "usage: apack [options] <input> <output>   compress a level file\n"
        "       apack -d [options] <input> <output>  decompress it\n"
        "       apack [-d] [options] FILE...         each FILE to FILE.apk, or FILE.apk to FILE (-m for two)\n"
        "       apack [-d] [options] -o OUT <input>  to OUT\n"
        "       apack -c [-d] [options] [<input>]    to standard output\n"
        "       apack -t [<input>]                   check a compressed file, write nothing\n"
        "       apack -h | --help | -V | --version\n" +
        OptionHelp(OptionTable, HelpColumn) +
        "Two names are the input and the output, as lvlmerge gives them; -m makes them two inputs.\n"
        "No name: standard input to standard output. A name - is standard input or standard output;\n"
        "-- ends the options. APACK_LEVEL sets the level when no option does. An output file is replaced\n"
        "only once it is complete, never the input itself, and in the forms FILE... and -o only with -f.\n"
        "Inputs up to 64 MiB.\n";
    return text;
}
constexpr const char* VersionText = "apack " APACK_VERSION "\n";

// Both directions refuse more than this, which keeps memory bounded whatever a stream claims. A stream
// may be as long as the longest one written for an input of the limit, so every written stream reads back.
constexpr std::size_t SizeLimit = std::size_t{64} << 20;
constexpr std::size_t StreamLimit = StreamSizeBound(SizeLimit);

std::string Shown(const std::string& path, const char* standardName) {
    return path == StandardStreamName ? standardName : "'" + path + "'";
}

int Fail(int status, const std::string& what, const std::string& shownPath, const std::string& reason) {
    WriteText(stderr, "apack: " + what + " " + shownPath + ": " + reason + "\n");
    return status;
}

enum class Mode { Compress, Decompress, Test };

// The environment variable that gives the level when no option does.
constexpr const char* LevelVariable = "APACK_LEVEL";
// What compressed files are named by the forms that name the output themselves.
constexpr std::string_view Suffix = ".apk";

struct Command {
    Mode mode = Mode::Compress;
    std::optional<int> level;  // from an option
    bool toStandardOutput = false;
    bool multiple = false;
    std::optional<std::string> outputName;  // -o
    bool force = false;
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> names;
    std::string unknown;  // the first word that looked like an option but is none
    std::string missing;  // the first option whose value is missing
};

void Apply(const OptionEvent& event, Command& command) {
    int letter = event.rule->id;
    switch (letter) {
    case 'c': command.toStandardOutput = true; break;
    case 'm': command.multiple = true; break;
    case 'o': command.outputName = event.value; break;
    case 'd': command.mode = Mode::Decompress; break;
    case 't': command.mode = Mode::Test; break;
    case 'f': command.force = true; break;
    case 'q': command.quiet = true, command.verbose = false; break;
    case 'v': command.verbose = true, command.quiet = false; break;
    case 'h': command.help = true; break;
    case 'V': command.version = true; break;
    case 'k': break;
    default: command.level = letter - '0'; break;
    }
}

// Every word is read, so -h wins wherever it stands; the later of two contrary options wins.
Command ParseWords(int argc, const char* const* argv) {
    Command command;
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    OptionParser parser(OptionTable, words, LongNames::Starts);
    for (OptionEvent event; parser.Next(event);) {
        switch (event.kind) {
        case OptionEventKind::Option: Apply(event, command); break;
        case OptionEventKind::Operand: command.names.push_back(event.value); break;
        case OptionEventKind::MissingValue:
            if (command.missing.empty()) command.missing = event.name;
            break;
        default:
            // A long option is shown as written, "=value" and all.
            if (command.unknown.empty()) command.unknown = event.name.starts_with("--") ? event.word : event.name;
            break;
        }
    }
    return command;
}

// Text for standard output; it fails the run when standard output was closed, as the text is then lost.
int Print(const char* text, unsigned closedHandles) {
    WriteText(stdout, text);
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written && (closedHandles & StandardOutputClosed) == 0) return StatusOk;
    return Fail(StatusOutputFailed, "cannot write", "standard output", written ? "it was closed" : "write failed");
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The line of -v: what was read and written, how large each is, and how long it took.
void Report(const Command& command, const std::string& inputShown, const std::string& outputShown, std::size_t inputSize,
            std::size_t outputSize, double seconds) {
    std::size_t compressed = command.mode == Mode::Compress ? outputSize : inputSize;
    std::size_t plain = command.mode == Mode::Compress ? inputSize : outputSize;
    // The share of the plain size saved, as gzip gives it: below zero for data that grew.
    double saved = plain == 0 ? 0.0 : 100.0 - 100.0 * static_cast<double>(compressed) / static_cast<double>(plain);
    std::string target = command.mode == Mode::Test ? "ok" : "-> " + outputShown;
    char figures[160];
    std::snprintf(figures, sizeof figures, "%zu -> %zu bytes, %.1f%% saved, %.3f s", inputSize, outputSize, saved,
                  seconds);
    WriteText(stderr, "apack: " + inputShown + " " + target + ": " + figures + "\n");
}

// The refusals made before anything is read or written; StatusOk when the run may go on.
int CheckEnds(const Command& command, const std::string& inputPath, const std::string& outputPath, Existing existing,
              const std::string& inputShown, const std::string& outputShown, unsigned closedHandles) {
    bool compress = command.mode == Mode::Compress;
    bool toOutput = command.mode != Mode::Test && outputPath == StandardStreamName;
    bool fromInput = inputPath == StandardStreamName;
    if (toOutput && (closedHandles & StandardOutputClosed) != 0) {
        return Fail(StatusOutputFailed, "cannot write", outputShown, "it was closed");
    }
    if (fromInput && (closedHandles & StandardInputClosed) != 0) {
        return Fail(StatusInputFailed, "cannot read", inputShown, "it was closed");
    }
    // Compressed data on a terminal is of no use to anyone, and a terminal waiting for it looks like a hang.
    if (!command.force && compress && toOutput && IsTerminal(StandardStream::Output)) {
        WriteText(stderr, "apack: compressed data not written to a terminal (-f writes it, -c names standard output)\n");
        return StatusUsage;
    }
    if (!command.force && !compress && fromInput && IsTerminal(StandardStream::Input)) {
        WriteText(stderr, "apack: compressed data not read from a terminal (-f reads it)\n");
        return StatusUsage;
    }
    // Checked before anything is read or written: replacing the input would leave nothing to read back.
    if (command.mode != Mode::Test && SameRegularFile(inputPath, outputPath)) {
        WriteText(stderr, "apack: cannot write " + outputShown + ": it is the input " + inputShown + "\n");
        return StatusOutputFailed;
    }
    if (command.mode != Mode::Test && !toOutput && existing == Existing::Keep && KeptName(outputPath)) {
        return Fail(StatusOutputFailed, "cannot write", outputShown, ReasonText(EEXIST) + " (-f replaces it)");
    }
    return StatusOk;
}

// The input's stream, checked to decode back before anything is written: the stream goes to a decoder
// that cannot be patched.
int Transform(const Command& command, const std::vector<std::uint8_t>& input, const std::string& inputShown,
              std::optional<ProgressLine>& progress, std::vector<std::uint8_t>& output) {
    output = Compress(input, command.level.value_or(DefaultLevel), progress ? progress->Hook() : ProgressHook{});
    if (progress) progress->Finish();
    DecodeResult check = Decode(output, input.size());
    if (check.status != DecodeStatus::Ok || check.bytes != input) {
        return Fail(StatusInternal, "internal error compressing", inputShown, "the stream does not decode back");
    }
    return StatusOk;
}

// Writes the output whole: standard output as it goes, a file through ReplacedFile. A file made from
// a file gets its permissions, with write permission for its owner, so that the next run can replace
// it on every system.
bool WriteOutput(const std::string& outputPath, Existing existing, std::span<const std::uint8_t> output,
                 std::optional<std::filesystem::perms> mode, std::string& failure) {
    if (outputPath == StandardStreamName) return WriteStandardOutput(output, failure);
    if (mode) *mode |= std::filesystem::perms::owner_write;
    ReplacedFile file("apack");
    bool written = file.Open(outputPath, mode, existing) && file.Write(output) && file.Commit();
    if (!written) failure = file.Failure() + (file.Kept() ? " (-f replaces it)" : "");
    return written;
}

// One input and where it goes; an existing output is replaced only where the form says so.
struct Job {
    std::string input;
    std::string output;
    Existing existing = Existing::Replace;
};

int Convert(const Command& command, const Job& job, unsigned closedHandles) {
    const std::string& inputPath = job.input;
    const std::string& outputPath = job.output;
    double start = Seconds();
    std::string inputShown = Shown(inputPath, "standard input");
    std::string outputShown = Shown(outputPath, "standard output");
    if (int refused = CheckEnds(command, inputPath, outputPath, job.existing, inputShown, outputShown, closedHandles); refused != StatusOk) {
        return refused;
    }
    bool compress = command.mode == Mode::Compress;
    if (!compress) {
        // Decoded as it is read and written as it grows (see unpack.h).
        std::optional<std::string> output;
        if (command.mode != Mode::Test) output = outputPath;
        Unpacked unpacked = Unpack(inputPath, output, job.existing, PermissionsOf(inputPath), SizeLimit, StreamLimit);
        switch (unpacked.failure) {
        case Unpacked::Failure::Input: return Fail(StatusInputFailed, "cannot read", inputShown, unpacked.reason);
        case Unpacked::Failure::Stream: return Fail(StatusBadStream, "cannot decompress", inputShown, unpacked.reason);
        case Unpacked::Failure::Output: return Fail(StatusOutputFailed, "cannot write", outputShown, unpacked.reason);
        case Unpacked::Failure::None: break;
        }
        if (command.verbose) {
            Report(command, inputShown, outputShown, unpacked.streamSize, unpacked.outputSize, Seconds() - start);
        }
        return StatusOk;
    }
    // The second before a progress line shows counts from the start, as a slow input is part of the wait.
    std::optional<ProgressLine> progress;
    if (compress && !command.quiet && IsTerminal(StandardStream::Error)) {
        progress.emplace(Seconds, [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        });
    }
    std::vector<std::uint8_t> input;
    std::string failure;
    if (!ReadWholeInput(inputPath, SizeLimit, input, failure)) {
        return Fail(StatusInputFailed, "cannot read", inputShown, failure);
    }
    std::vector<std::uint8_t> output;
    if (int failed = Transform(command, input, inputShown, progress, output); failed != StatusOk) return failed;
    if (!WriteOutput(outputPath, job.existing, output, PermissionsOf(inputPath), failure)) {
        return Fail(StatusOutputFailed, "cannot write", outputShown, failure);
    }
    if (command.verbose) Report(command, inputShown, outputShown, input.size(), output.size(), Seconds() - start);
    return StatusOk;
}

int UsageError(const std::string& reason) {
    WriteText(stderr, "apack: " + reason + "; " + UsageText + "\n");
    return StatusUsage;
}

// The level from APACK_LEVEL, when no option gives one and the run compresses; an empty value is
// none. StatusOk, or the refusal of a value that is no level.
int TakeLevelVariable(Command& command) {
    if (command.level || command.mode != Mode::Compress) return StatusOk;
    const char* value = std::getenv(LevelVariable);
    if (value == nullptr || *value == '\0') return StatusOk;
    std::string_view text(value);
    if (text.size() != 1 || text[0] < '0' + FastestLevel || text[0] > '0' + BestLevel) {
        WriteText(stderr, std::string("apack: ") + LevelVariable + " is '" + value + "', not a level from 1 to 9\n");
        return StatusUsage;
    }
    command.level = text[0] - '0';
    return StatusOk;
}

// FILE.apk from FILE, or FILE from FILE.apk (the suffix in any case, as the joiner writes .APK);
// empty when the name does not end in the suffix or nothing but a directory stands before it.
std::string DerivedName(const std::string& name, Mode mode) {
    if (name == StandardStreamName) return name;
    if (mode == Mode::Compress) return name + std::string(Suffix);
    if (name.size() <= Suffix.size()) return {};
    std::string stem = name.substr(0, name.size() - Suffix.size());
    std::string end = name.substr(stem.size());
    std::transform(end.begin(), end.end(), end.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (end != Suffix || Utf8Path(stem).filename().empty()) return {};
    return stem;
}

// The jobs of the command's form, or a usage refusal. Two names without -m, -o, -c or -t are the input
// and the output, as the joiner and every earlier script give them; any other number of names is a
// list of inputs, each to its own output beside it.
int PlanJobs(const Command& command, std::vector<Job>& jobs) {
    const std::vector<std::string>& names = command.names;
    bool test = command.mode == Mode::Test;
    if (command.outputName && (command.toStandardOutput || command.multiple || test)) {
        return UsageError(std::string("-o does not go with ") + (test ? "-t" : command.multiple ? "-m" : "-c"));
    }
    if (command.multiple && (command.toStandardOutput || test)) {
        return UsageError(std::string("-m does not go with ") + (test ? "-t" : "-c"));
    }
    Existing kept = command.force ? Existing::Replace : Existing::Keep;
    if (names.empty()) {
        // Typing is no input: with nothing named and a terminal there, the command was incomplete.
        if (command.multiple || IsTerminal(StandardStream::Input)) return UsageError("no file name");
        jobs.push_back({std::string(StandardStreamName), command.outputName.value_or(std::string(StandardStreamName)), kept});
        return StatusOk;
    }
    bool single = test || command.toStandardOutput || command.outputName;
    if (single) {
        if (names.size() != 1) return UsageError("expected one file name");
        std::string output = command.outputName.value_or(std::string(StandardStreamName));
        jobs.push_back({names[0], output, command.outputName ? kept : Existing::Replace});
        return StatusOk;
    }
    if (names.size() == 2 && !command.multiple) {
        jobs.push_back({names[0], names[1], Existing::Replace});
        return StatusOk;
    }
    for (const std::string& name : names) jobs.push_back({name, DerivedName(name, command.mode), kept});
    return StatusOk;
}

int RunJob(const Command& command, const Job& job, unsigned closedHandles) {
    std::string inputShown = Shown(job.input, "standard input");
    if (job.output.empty()) {
        return Fail(StatusUsage, "cannot decompress", inputShown,
                    "its name does not end in .apk (-o or -c names the output)");
    }
    try {
        return Convert(command, job, closedHandles);
    } catch (const std::bad_alloc&) {
        return Fail(StatusInternal, "cannot convert", inputShown, "out of memory");
    } catch (const std::exception& error) {
        return Fail(StatusInternal, "internal error converting", inputShown, error.what());
    }
}

}  // namespace

int RunApack(int argc, const char* const* argv, unsigned closedHandles) {
    Command command = ParseWords(argc, argv);
    if (command.help) return Print(HelpText().c_str(), closedHandles);
    if (!command.unknown.empty()) return UsageError("unknown option '" + command.unknown + "'");
    if (!command.missing.empty()) return UsageError("option '" + command.missing + "' needs a file name");
    if (command.version) return Print(VersionText, closedHandles);
    std::vector<Job> jobs;
    if (int refused = PlanJobs(command, jobs); refused != StatusOk) return refused;
    if (int refused = TakeLevelVariable(command); refused != StatusOk) return refused;
    // Each input in turn, the next one after a failure too; the worst status is the run's.
    int status = StatusOk;
    for (const Job& job : jobs) status = std::max(status, RunJob(command, job, closedHandles));
    return status;
}

}  // namespace apack
