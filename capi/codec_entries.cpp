// The C entries of the codec, and the library's version and status texts.
#include <algorithm>

#include "c_boundary.h"

using namespace vlxcapi;

extern "C" {

const char* vlx_version(void) { return VLXTOOLS_VERSION; }

// The texts are string literals, so the caller neither frees them nor loses them; a number outside
// the list still gets a text, not NULL.
const char* vlx_status_text(int status) {
    switch (status) {
        case VLX_OK: return "success";
        case VLX_ERROR_ARGUMENT: return "invalid argument";
        case VLX_ERROR_FORMAT: return "format error";
        case VLX_ERROR_LIMIT: return "output limit exceeded";
        case VLX_ERROR_TOO_LARGE: return "too large for the format";
        case VLX_ERROR_MEMORY: return "out of memory";
        case VLX_ERROR_FILE: return "file error";
        case VLX_ERROR_BUFFER: return "buffer too small";
        case VLX_ERROR_INTERNAL: return "internal error";
        default: return "unknown status";
    }
}

size_t vlx_compress_bound(size_t size) {
    std::uint64_t bound = vlxcore::CompressBound(size);
    // Where size_t is narrower than 64 bits the bound may not fit. It is capped, because a wrapped
    // value would look like a small buffer that is enough.
    return bound > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bound);
}

int vlx_compress(const uint8_t* data, size_t size, int level, uint8_t* out, size_t capacity, size_t* out_size,
                 vlx_error* error) {
    return Guarded(error, [&]() -> int {
        // NULL is accepted for a buffer of size 0, but out_size is required: it is written on
        // success and on a short buffer.
        if ((data == nullptr && size != 0) || (out == nullptr && capacity != 0) || out_size == nullptr) {
            return ArgumentError(error, "a NULL buffer");
        }
        *out_size = 0;
        vlxcore::Result<vlxcore::Bytes> stream = vlxcore::Compress(View(data, size), level);
        if (!stream) return Fail(error, stream.error());
        *out_size = stream->size();
        // The size is already stored here, so the caller can allocate and call again. A stream of
        // 300 bytes with a capacity of 256 sets *out_size to 300, returns the Buffer error and
        // leaves out untouched.
        if (stream->size() > capacity) {
            return Fail(error, vlxcore::ErrorCode::Buffer,
                        "the stream needs " + std::to_string(stream->size()) + " bytes, the buffer holds " +
                            std::to_string(capacity));
        }
        std::ranges::copy(*stream, out);
        return Succeed(error);
    });
}

int vlx_decompress(const uint8_t* stream, size_t size, uint8_t* out, size_t capacity, size_t* out_size,
                   vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if ((stream == nullptr && size != 0) || (out == nullptr && capacity != 0) || out_size == nullptr) {
            return ArgumentError(error, "a NULL buffer");
        }
        *out_size = 0;
        // The capacity serves as the output limit, and the copy below relies on the result keeping
        // to it. Unlike in vlx_compress, a failure here leaves *out_size at 0, so it tells nothing
        // about the size needed.
        vlxcore::Result<vlxcore::Bytes> bytes = vlxcore::Decompress(View(stream, size), capacity);
        if (!bytes) return Fail(error, bytes.error());
        std::ranges::copy(*bytes, out);
        *out_size = bytes->size();
        return Succeed(error);
    });
}

}  // extern "C"
