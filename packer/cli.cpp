// The apack driver: arguments, the two directions, and one line on standard error for any failure.
#include "cli.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "decoder.h"
#include "encoder.h"
#include "file_io.h"

namespace apack {

namespace {

constexpr const char* UsageText = "usage: apack <input> <output>  |  apack -d <input> <output>";
constexpr const char* HelpText =
    "usage: apack <input> <output>      compress a level file\n"
    "       apack -d <input> <output>   decompress it\n"
    "The output is replaced only once it is complete. Files up to 64 MiB.\n";
constexpr const char* VersionText = "apack 1.0\n";

// Both directions refuse more than this, which keeps memory bounded whatever a stream claims.
constexpr std::size_t SizeLimit = std::size_t{64} << 20;

int Fail(int status, const std::string& what, const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "apack: %s '%s': %s\n", what.c_str(), path.c_str(), reason.c_str());
    return status;
}

int Convert(bool decompress, const std::string& inputPath, const std::string& outputPath) {
    std::vector<std::uint8_t> input;
    FileResult read = ReadWholeFile(inputPath, SizeLimit, input);
    if (!read.ok) return Fail(StatusInputFailed, "cannot read", inputPath, read.reason);

    std::vector<std::uint8_t> output;
    if (decompress) {
        DecodeResult decoded = Decode(input, SizeLimit);
        if (decoded.status != DecodeStatus::Ok) {
            return Fail(StatusBadStream, "cannot decompress", inputPath,
                        std::string(DecodeStatusText(decoded.status)) + " (at byte " +
                            std::to_string(decoded.streamOffset) + ")");
        }
        output = std::move(decoded.bytes);
    } else {
        output = Compress(input);
        // The stream goes to a decoder that cannot be patched, so it is checked before it is written.
        DecodeResult check = Decode(output, input.size());
        if (check.status != DecodeStatus::Ok || check.bytes != input) {
            return Fail(StatusInputFailed, "internal error compressing", inputPath, "the stream does not decode back");
        }
    }

    FileResult written = ReplaceFile(outputPath, output);
    if (!written.ok) return Fail(StatusOutputFailed, "cannot write", outputPath, written.reason);
    return StatusOk;
}

}  // namespace

int RunApack(int argc, const char* const* argv) {
    std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "--version")) {
        std::fputs(words[0] == "--help" ? HelpText : VersionText, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? StatusOk : StatusOutputFailed;
    }
    bool decompress = !words.empty() && words[0] == "-d";
    if (decompress) words.erase(words.begin());
    if (words.size() != 2) {
        std::fprintf(stderr, "apack: expected two file names; %s\n", UsageText);
        return StatusUsage;
    }
    try {
        return Convert(decompress, std::string(words[0]), std::string(words[1]));
    } catch (const std::exception& error) {
        return Fail(StatusInputFailed, "cannot convert", std::string(words[0]), error.what());
    }
}

}  // namespace apack
