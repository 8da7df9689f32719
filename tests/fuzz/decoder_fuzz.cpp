// libFuzzer target: any bytes given to the decoder end in a status within the output limit, exactly as
// the reference decoder ends (status, output and stream offset), and any output it accepts compresses to
// a stream that decodes back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoder.h"
#include "encoder.h"
#include "reference_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Limit = 1 << 16;
    apack::DecodeResult result = apack::Decode(std::span(data, size), Limit);
    if (result.bytes.size() > Limit) std::abort();
    apack::DecodeResult reference = apack::ReferenceDecode(std::span(data, size), Limit);
    if (result.status != reference.status || result.streamOffset != reference.streamOffset ||
        result.bytes != reference.bytes) {
        std::abort();
    }
    if (result.status == apack::DecodeStatus::Ok) {
        std::vector<std::uint8_t> stream = apack::Compress(result.bytes);
        apack::DecodeResult again = apack::Decode(stream, result.bytes.size());
        if (again.status != apack::DecodeStatus::Ok || again.bytes != result.bytes) std::abort();
    }
    return 0;
}
