// The C API's side of the boundary: the objects behind its opaque handles, errors into vlx_error,
// results into vlx_bytes, and the guard that keeps every exception on this side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "vlxcore.h"
#include "vlxtools.h"

struct vlx_image {
    vlxcore::Image image;
};

struct vlx_findings {
    std::vector<vlxcore::Finding> findings;
};

struct vlx_levels {
    struct Level {
        std::int64_t number = 0;
        std::string name;
        std::string title;
        std::size_t rows = 0;
        vlxcore::Bytes bytes;
    };
    std::vector<Level> levels;
    std::vector<std::int64_t> tooBig;
};

struct vlx_joined {
    vlxcore::JoinedFile file;
};

namespace vlxcapi {

// Fills error (when not NULL) and gives its code.
int Fail(vlx_error* error, vlxcore::ErrorCode code, const std::string& message, std::int64_t offset = -1);
int Fail(vlx_error* error, const vlxcore::Error& failure);
int Succeed(vlx_error* error);
int ArgumentError(vlx_error* error, const char* what);

// Hands bytes over as a malloc'ed block: vlx_bytes_free gives it back.
int GiveBytes(const vlxcore::Bytes& bytes, vlx_bytes* out, vlx_error* error);

// Runs body, which gives a status; no exception leaves: memory that ran out is VLX_ERROR_MEMORY.
template <class Body>
int Guarded(vlx_error* error, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(error, vlxcore::ErrorCode::Memory, "out of memory");
    } catch (const std::exception& fault) {
        return Fail(error, vlxcore::ErrorCode::Internal, fault.what());
    } catch (...) {
        return Fail(error, vlxcore::ErrorCode::Internal, "unknown fault");
    }
}

inline vlxcore::ByteView View(const std::uint8_t* data, std::size_t size) { return {data, size}; }

}  // namespace vlxcapi
