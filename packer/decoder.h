// The reference decoder: exact, bounds-checked, and bounded in the output it will produce.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A short, lower-case reason for a status, for messages.
const char* DecodeStatusText(DecodeStatus status);

}  // namespace apack
