// Errors and handed-over bytes.
#include "c_boundary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vlxcapi {

// The code is returned even when error is NULL, so an entry can end with "return Fail(...)"
// whether or not its caller wants the details.
int Fail(vlx_error* error, vlxcore::ErrorCode code, const std::string& message, std::int64_t offset) {
    if (error != nullptr) {
        error->code = static_cast<int>(code);
        error->offset = offset;
        // One byte stays free for the closing zero; a longer message is cut to VLX_MESSAGE_SIZE -
        // 1 bytes.
        std::size_t kept = std::min(message.size(), std::size_t{VLX_MESSAGE_SIZE - 1});
        std::memcpy(error->message, message.data(), kept);
        error->message[kept] = '\0';
    }
    return static_cast<int>(code);
}

int Fail(vlx_error* error, const vlxcore::Error& failure) {
    return Fail(error, failure.code, failure.message, failure.offset);
}

int Succeed(vlx_error* error) {
    if (error != nullptr) {
        error->code = VLX_OK;
        error->offset = -1;
        error->message[0] = '\0';
    }
    return VLX_OK;
}

int ArgumentError(vlx_error* error, const char* what) { return Fail(error, vlxcore::ErrorCode::Argument, what); }

// out must not be NULL. It is emptied first, so a failed malloc leaves NULL and 0; empty bytes
// succeed with the same pair and no block.
int GiveBytes(const vlxcore::Bytes& bytes, vlx_bytes* out, vlx_error* error) {
    out->data = nullptr;
    out->size = 0;
    if (!bytes.empty()) {
        auto* block = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
        if (block == nullptr) return Fail(error, vlxcore::ErrorCode::Memory, "out of memory");
        std::memcpy(block, bytes.data(), bytes.size());
        out->data = block;
        out->size = bytes.size();
    }
    return Succeed(error);
}

}  // namespace vlxcapi

extern "C" {

void vlx_bytes_free(vlx_bytes* bytes) {
    if (bytes == nullptr) return;
    // Clearing the fields afterwards makes a second call on the same struct harmless, as free
    // accepts NULL.
    std::free(bytes->data);
    bytes->data = nullptr;
    bytes->size = 0;
}

}  // extern "C"
