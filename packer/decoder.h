// The decoder: exact, bounds-checked, and bounded in the output it will produce; a whole stream in
// memory, or a stream read in pieces with the output handed on as it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace apack {

enum class DecodeStatus {
    Ok,
    Truncated,           // the stream ends before the end marker
    OffsetZero,          // a normal match with offset 0
    OffsetBeforeStart,   // a copy reaching before the first output byte
    RepeatWithoutOffset, // a repeat match before any match set the last offset
    ValueTooLarge,       // a gamma value of 65536 or more
    TrailingBytes,       // bytes after the end marker
    OutputTooLarge,      // the output would exceed the caller's limit
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::vector<std::uint8_t> bytes;  // the output so far when the status is not Ok
    std::size_t streamOffset = 0;     // where the stream was rejected
};

// Decodes a whole stream; an empty stream gives an empty output.
DecodeResult Decode(std::span<const std::uint8_t> stream, std::size_t outputLimit);

// Reads up to into.size() bytes of the stream into `into`, setting got; fewer only at its end. False
// when the read failed, which ends decoding.
using StreamRead = std::function<bool(std::span<std::uint8_t> into, std::size_t& got)>;
// Takes the next bytes of the output; false when they could not be written, which ends decoding.
using OutputWrite = std::function<bool(std::span<const std::uint8_t> bytes)>;

struct StreamDecodeResult {
    DecodeStatus status = DecodeStatus::Ok;  // Ok also when a read or a write failed
    bool readFailed = false;
    bool writeFailed = false;
    std::size_t streamOffset = 0;  // where the stream was rejected, or its size
    std::size_t outputSize = 0;    // the bytes handed to write
};

// Decodes a stream as it is read, with what Decode would give: the stream is read `piece` bytes at a
// time, and the output goes to write in pieces of at least that as it grows, the rest once the stream
// is found good (of a bad stream, the pieces before its fault have been written). It holds the output
// once (a match may reach back to any earlier byte) and a buffer of one piece of the stream; the room
// for outputLimit bytes of output is taken at the start and filled as it goes.
inline constexpr std::size_t StreamPiece = std::size_t{1} << 20;
StreamDecodeResult DecodeStream(const StreamRead& read, const OutputWrite& write, std::size_t outputLimit,
                                std::size_t piece = StreamPiece);

// A short, lower-case reason for a status, for messages.
const char* DecodeStatusText(DecodeStatus status);

}  // namespace apack
