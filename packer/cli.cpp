// The apack driver: arguments, the two directions, and one line on standard error for any failure.
#include "cli.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "file_io.h"
#include "own_tool.h"
#include "platform/standard_handles.h"
#include "progress.h"

#ifndef APACK_VERSION
#error "APACK_VERSION comes from the project's version in CMake"
#endif

namespace apack {

namespace {

constexpr const char* UsageText = "usage: apack [-d] <input> <output>  (- for standard input or output)";
constexpr const char* HelpText =
    "usage: apack <input> <output>      compress a level file\n"
    "       apack -d <input> <output>   decompress it\n"
    "       apack -h | --help | --version\n"
    "A name - is standard input or standard output; -- ends the options.\n"
    "An output file is replaced only once it is complete. Inputs up to 64 MiB.\n";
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

struct Command {
    bool decompress = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> names;
    std::string unknown;  // the first word that looked like an option but is none
};

Command ParseWords(int argc, const char* const* argv) {
    Command command;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (options && word == "--") {
            options = false;
        } else if (!options || word.size() < 2 || word[0] != '-') {
            command.names.emplace_back(word);
        } else if (word == "-d") {
            command.decompress = true;
        } else if (word == "-h" || word == "--help") {
            command.help = true;
        } else if (word == "--version") {
            command.version = true;
        } else if (command.unknown.empty()) {
            command.unknown = word;
        }
    }
    return command;
}

// Text for standard output; it fails the run when standard output was closed, as the text is then lost.
int Print(const char* text, unsigned closedHandles) {
    WriteText(stdout, text);
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written && (closedHandles & platform::StandardOutputClosed) == 0) return StatusOk;
    return Fail(StatusOutputFailed, "cannot write", "standard output", written ? "it was closed" : "write failed");
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int Convert(bool decompress, const std::string& inputPath, const std::string& outputPath, unsigned closedHandles) {
    std::string inputShown = Shown(inputPath, "standard input");
    std::string outputShown = Shown(outputPath, "standard output");
    if (outputPath == StandardStreamName && (closedHandles & platform::StandardOutputClosed) != 0) {
        return Fail(StatusOutputFailed, "cannot write", outputShown, "it was closed");
    }
    if (inputPath == StandardStreamName && (closedHandles & platform::StandardInputClosed) != 0) {
        return Fail(StatusInputFailed, "cannot read", inputShown, "it was closed");
    }
    // The second before a progress line shows counts from the start, as a slow input is part of the wait.
    std::optional<ProgressLine> progress;
    if (!decompress && platform::StandardErrorIsTerminal()) {
        progress.emplace(Seconds, [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        });
    }
    std::vector<std::uint8_t> input;
    FileResult read = ReadWholeFile(inputPath, decompress ? StreamLimit : SizeLimit, input);
    if (!read.ok) return Fail(StatusInputFailed, "cannot read", inputShown, read.reason);

    std::vector<std::uint8_t> output;
    if (decompress) {
        DecodeResult decoded = Decode(input, SizeLimit);
        if (decoded.status != DecodeStatus::Ok) {
            return Fail(StatusBadStream, "cannot decompress", inputShown,
                        std::string(DecodeStatusText(decoded.status)) + " (at byte " +
                            std::to_string(decoded.streamOffset) + ")");
        }
        output = std::move(decoded.bytes);
    } else {
        output = Compress(input, progress ? progress->Hook() : ProgressHook{});
        if (progress) progress->Finish();
        // The stream goes to a decoder that cannot be patched, so it is checked before it is written.
        DecodeResult check = Decode(output, input.size());
        if (check.status != DecodeStatus::Ok || check.bytes != input) {
            return Fail(StatusInputFailed, "internal error compressing", inputShown, "the stream does not decode back");
        }
    }

    FileResult written = ReplaceFile(outputPath, output);
    if (!written.ok) return Fail(StatusOutputFailed, "cannot write", outputShown, written.reason);
    return StatusOk;
}

}  // namespace

int RunApack(int argc, const char* const* argv, unsigned closedHandles) {
    Command command = ParseWords(argc, argv);
    if (!command.unknown.empty()) {
        WriteText(stderr, "apack: unknown option '" + command.unknown + "'; " + UsageText + "\n");
        return StatusUsage;
    }
    if (command.help) return Print(HelpText, closedHandles);
    if (command.version) return Print(VersionText, closedHandles);
    if (command.names.size() != 2) {
        WriteText(stderr, std::string("apack: expected two file names; ") + UsageText + "\n");
        return StatusUsage;
    }
    const std::string& inputPath = command.names[0];
    try {
        return Convert(command.decompress, inputPath, command.names[1], closedHandles);
    } catch (const std::exception& error) {
        return Fail(StatusInputFailed, "cannot convert", Shown(inputPath, "standard input"), error.what());
    }
}

}  // namespace apack
