// The codec through the face: errors for what the codec's own calls take as given.
#include <stdexcept>
#include <string>

#include "decoder.h"
#include "encoder.h"
#include "vlxcore.h"

namespace vlxcore {

// Wraps the codec's calls so that bad arguments and failed decodes come back as an Error with a
// code, a message and an offset. Compress checks its arguments before the codec sees them;
// Decompress translates the decoder's status afterwards.
Error MakeError(ErrorCode code, std::string message, std::int64_t offset) { return {code, std::move(message), offset}; }

std::uint64_t CompressBound(std::uint64_t size) { return apack::StreamSizeBound(size); }

Result<Bytes> Compress(ByteView data, int level) {
    if (level < FastestLevel || level > BestLevel) {
        return MakeError(ErrorCode::Argument, "level " + std::to_string(level) + " is not one of 1 to 9");
    }
    if (data.size() > MaxCompressInput) {
        return MakeError(ErrorCode::Argument, "the input of " + std::to_string(data.size()) + " bytes is not below 4 GiB");
    }
    // Only invalid_argument becomes a result; another exception, such as bad_alloc when memory
    // runs out, passes on to the caller.
    try {
        return apack::Compress(data, level);
    } catch (const std::invalid_argument& fault) {
        // A parse the format cannot write: the codec's own fault, never the input's.
        return MakeError(ErrorCode::Internal, fault.what());
    }
}

Result<Bytes> Decompress(ByteView stream, std::size_t maxLength) {
    apack::DecodeResult decoded = apack::Decode(stream, maxLength);
    if (decoded.status == apack::DecodeStatus::Ok) return std::move(decoded.bytes);
    auto at = static_cast<std::int64_t>(decoded.streamOffset);
    // Kept apart from format errors because the cause is the caller's maxLength, not a malformed
    // stream.
    if (decoded.status == apack::DecodeStatus::OutputTooLarge) {
        return MakeError(ErrorCode::Limit, "the stream gives more than " + std::to_string(maxLength) + " bytes", at);
    }
    // The offset goes both into the text, for readers, and into the error's own field, for code.
    return MakeError(ErrorCode::Format, std::string(apack::DecodeStatusText(decoded.status)) + " (at byte " +
                                            std::to_string(decoded.streamOffset) + ")",
                     at);
}

}  // namespace vlxcore
