// The apack driver: options, the directions, the refusals that keep a file or a terminal safe, and one
// line on standard error for any failure.
#include "cli.h"

#include <algorithm>
#include <chrono>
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

#ifndef APACK_VERSION
#error "APACK_VERSION comes from the project's version in CMake"
#endif

namespace apack {
using namespace support;
namespace {

constexpr const char* UsageText =
    "usage: apack [-1..-9] [-d|-t] [-cfkqv] <input> [<output>]  (- for standard input or output)";
// The options, by letter: the table gives their parsing and the option lines of --help.
constexpr OptionRule OptionTable[] = {
    FlagOption('1', '1', "fast", "level: -1 fastest, -6 the default, -9 (--best) smallest, slowest", "-1 .. -9, --fast, --best"),
    FlagOption('2', '2', {}), FlagOption('3', '3', {}), FlagOption('4', '4', {}), FlagOption('5', '5', {}),
    FlagOption('6', '6', {}), FlagOption('7', '7', {}), FlagOption('8', '8', {}), FlagOption('9', '9', "best"),
    FlagOption('c', 'c', "stdout", "write to standard output"),
    FlagOption('d', 'd', "decompress", "decompress"),
    FlagOption('t', 't', "test", "decompress and check, write nothing (status 0, or 4 for a bad stream)"),
    FlagOption('f', 'f', "force", "read or write compressed data on a terminal"),
    FlagOption('k', 'k', "keep", "keep the input (it always is)"),
    FlagOption('q', 'q', "quiet", "no progress line"),
    FlagOption('v', 'v', "verbose", "one line on standard error: names, sizes, ratio, time"),
    FlagOption('h', 'h', "help"),
    FlagOption('V', 'V', "version"),
};
constexpr std::size_t HelpColumn = 16;

const std::string& HelpText() {
    static const std::string text =
        "usage: apack [options] <input> <output>   compress a level file\n"
        "       apack -d [options] <input> <output>  decompress it\n"
        "       apack -c [-d] [options] <input>      to standard output\n"
        "       apack -t <input>                     check a compressed file, write nothing\n"
        "       apack -h | --help | -V | --version\n" +
        OptionHelp(OptionTable, HelpColumn) +
        "A name - is standard input or standard output; -- ends the options.\n"
        "An output file is replaced only once it is complete, never the input itself. Inputs up to 64 MiB.\n";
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

struct Command {
    Mode mode = Mode::Compress;
    int level = DefaultLevel;
    bool toStandardOutput = false;
    bool force = false;
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> names;
    std::string unknown;  // the first word that looked like an option but is none
};

void Apply(int letter, Command& command) {
    switch (letter) {
    case 'c': command.toStandardOutput = true; break;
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
    OptionParser parser(OptionTable, words);
    for (OptionEvent event; parser.Next(event);) {
        switch (event.kind) {
        case OptionEventKind::Option: Apply(event.rule->id, command); break;
        case OptionEventKind::Operand: command.names.push_back(event.value); break;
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
    double ratio = plain == 0 ? 100.0 : 100.0 * static_cast<double>(compressed) / static_cast<double>(plain);
    std::string target = command.mode == Mode::Test ? "ok" : "-> " + outputShown;
    char figures[160];
    std::snprintf(figures, sizeof figures, "%zu -> %zu bytes, %.1f%% of the plain size, %.3f s", inputSize, outputSize,
                  ratio, seconds);
    WriteText(stderr, "apack: " + inputShown + " " + target + ": " + figures + "\n");
}

// The refusals made before anything is read or written; StatusOk when the run may go on.
int CheckEnds(const Command& command, const std::string& inputPath, const std::string& outputPath, const std::string& inputShown,
              const std::string& outputShown, unsigned closedHandles) {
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
    return StatusOk;
}

// What the input decodes to, or its stream, checked to decode back before anything is written: the
// stream goes to a decoder that cannot be patched.
int Transform(const Command& command, const std::vector<std::uint8_t>& input, const std::string& inputShown,
              std::optional<ProgressLine>& progress, std::vector<std::uint8_t>& output) {
    if (command.mode != Mode::Compress) {
        DecodeResult decoded = Decode(input, SizeLimit);
        if (decoded.status != DecodeStatus::Ok) {
            return Fail(StatusBadStream, "cannot decompress", inputShown,
                        std::string(DecodeStatusText(decoded.status)) + " (at byte " +
                            std::to_string(decoded.streamOffset) + ")");
        }
        output = std::move(decoded.bytes);
        return StatusOk;
    }
    output = Compress(input, command.level, progress ? progress->Hook() : ProgressHook{});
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
bool WriteOutput(const std::string& outputPath, std::span<const std::uint8_t> output,
                 std::optional<std::filesystem::perms> mode, std::string& failure) {
    if (outputPath == StandardStreamName) return WriteStandardOutput(output, failure);
    if (mode) *mode |= std::filesystem::perms::owner_write;
    ReplacedFile file("apack");
    bool written = file.Open(outputPath, mode) && file.Write(output) && file.Commit();
    if (!written) failure = file.Failure();
    return written;
}

int Convert(const Command& command, const std::string& inputPath, const std::string& outputPath, unsigned closedHandles) {
    double start = Seconds();
    std::string inputShown = Shown(inputPath, "standard input");
    std::string outputShown = Shown(outputPath, "standard output");
    if (int refused = CheckEnds(command, inputPath, outputPath, inputShown, outputShown, closedHandles); refused != StatusOk) {
        return refused;
    }
    bool compress = command.mode == Mode::Compress;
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
    if (!ReadWholeInput(inputPath, compress ? SizeLimit : StreamLimit, input, failure)) {
        return Fail(StatusInputFailed, "cannot read", inputShown, failure);
    }
    std::vector<std::uint8_t> output;
    if (int failed = Transform(command, input, inputShown, progress, output); failed != StatusOk) return failed;
    if (command.mode != Mode::Test && !WriteOutput(outputPath, output, PermissionsOf(inputPath), failure)) {
        return Fail(StatusOutputFailed, "cannot write", outputShown, failure);
    }
    if (command.verbose) Report(command, inputShown, outputShown, input.size(), output.size(), Seconds() - start);
    return StatusOk;
}

}  // namespace

int RunApack(int argc, const char* const* argv, unsigned closedHandles) {
    Command command = ParseWords(argc, argv);
    if (command.help) return Print(HelpText().c_str(), closedHandles);
    if (!command.unknown.empty()) {
        WriteText(stderr, "apack: unknown option '" + command.unknown + "'; " + UsageText + "\n");
        return StatusUsage;
    }
    if (command.version) return Print(VersionText, closedHandles);
    // -c takes the output's place; -t has none.
    std::size_t wanted = command.mode == Mode::Test || command.toStandardOutput ? 1 : 2;
    if (command.names.size() != wanted) {
        WriteText(stderr, std::string("apack: expected ") + (wanted == 1 ? "one file name" : "two file names") + "; " + UsageText + "\n");
        return StatusUsage;
    }
    const std::string& inputPath = command.names[0];
    std::string outputPath = wanted == 2 ? command.names[1] : std::string(StandardStreamName);
    try {
        return Convert(command, inputPath, outputPath, closedHandles);
    } catch (const std::bad_alloc&) {
        return Fail(StatusInternal, "cannot convert", Shown(inputPath, "standard input"), "out of memory");
    } catch (const std::exception& error) {
        return Fail(StatusInternal, "internal error converting", Shown(inputPath, "standard input"), error.what());
    }
}

}  // namespace apack
