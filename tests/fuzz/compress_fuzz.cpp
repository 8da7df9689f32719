// Fuzz target: the compressor on raw bytes. Every input compresses to a stream that the decoder
// takes back to exactly the input, within a limit of the input's own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "decoder.h"
#include "encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    std::vector<std::uint8_t> stream = apack::Compress(input);
    if (size == 0 && !stream.empty()) std::abort();
    apack::DecodeResult back = apack::Decode(stream, size);
    if (back.status != apack::DecodeStatus::Ok) std::abort();
    if (!std::equal(back.bytes.begin(), back.bytes.end(), input.begin(), input.end())) std::abort();
    return 0;
}
