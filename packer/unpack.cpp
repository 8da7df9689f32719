// The decoding of a file as it is read: what is held is the output, once, and a piece of the stream.
#include "unpack.h"

#include <optional>
#include <span>

#include "decoder.h"
#include "own_files.h"

namespace apack {
using namespace support;

Unpacked Unpack(const std::string& inputPath, const std::optional<std::string>& outputPath, Existing existing,
                std::optional<std::filesystem::perms> mode, std::size_t outputLimit, std::size_t streamLimit) {
    Unpacked result;
    auto fail = [&](Unpacked::Failure failure, std::string reason) {
        result.failure = failure;
        result.reason = std::move(reason);
        return result;
    };
    InputFile input;
    if (!input.Open(inputPath)) return fail(Unpacked::Failure::Input, input.Failure());
    constexpr const char* TooLarge = "file is too large";
    if (!input.IsStandardInput() && static_cast<std::uint64_t>(input.SizeAtOpen()) > streamLimit) {
        return fail(Unpacked::Failure::Input, TooLarge);
    }
    std::string readFailure;
    bool ended = false;
    StreamRead read = [&](std::span<std::uint8_t> into, std::size_t& got) {
        got = 0;
        if (ended) return true;
        if (!input.Read(into.data(), into.size(), got)) {
            readFailure = input.Failure();
            return false;
        }
        result.streamSize += got;
        ended = got < into.size();
        if (result.streamSize > streamLimit) {
            readFailure = TooLarge;
            return false;
        }
        return true;
    };

    // A file made from a file gets its permissions, with write permission for its owner, so that the
    // next run can replace it on every system.
    if (mode) *mode |= std::filesystem::perms::owner_write;
    std::optional<ReplacedFile> file;
    std::string writeFailure;
    auto open = [&]() {
        if (file || !outputPath || *outputPath == StandardStreamName) return true;
        file.emplace("apack");
        if (file->Open(*outputPath, mode, existing)) return true;
        writeFailure = file->Failure() + (file->Kept() ? " (-f replaces it)" : "");
        return false;
    };
    OutputWrite write = [&](std::span<const std::uint8_t> bytes) {
        if (!outputPath) return true;
        if (!open()) return false;
        bool written = *outputPath == StandardStreamName ? WriteStandardOutput(bytes, writeFailure) : file->Write(bytes);
        if (!written && file) writeFailure = file->Failure();
        return written;
    };

    StreamDecodeResult decoded = DecodeStream(read, write, outputLimit);
    result.outputSize = decoded.outputSize;
    if (decoded.readFailed) return fail(Unpacked::Failure::Input, readFailure);
    if (decoded.status != DecodeStatus::Ok) {
        // The format has no mark of its own: whatever breaks it may as well be a file of another kind.
        std::string guess = decoded.status == DecodeStatus::OutputTooLarge ? "" : "not an apack stream? ";
        return fail(Unpacked::Failure::Stream, guess + DecodeStatusText(decoded.status) + " (at byte " +
                                                   std::to_string(decoded.streamOffset) + ")");
    }
    // A file cut or grown meanwhile gives bytes of no version of it: as gzip says, its size changed.
    if (!input.IsStandardInput() && ended && static_cast<std::int64_t>(result.streamSize) != input.SizeAtOpen()) {
        return fail(Unpacked::Failure::Input, "file size changed while it was read");
    }
    if (decoded.writeFailed) return fail(Unpacked::Failure::Output, writeFailure);
    if (!open()) return fail(Unpacked::Failure::Output, writeFailure);
    if (file && !file->Commit()) return fail(Unpacked::Failure::Output, file->Failure());
    return result;
}

}  // namespace apack
