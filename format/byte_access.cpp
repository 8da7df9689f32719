// MemorySource and CompareBytes.
#include "byte_access.h"

#include <algorithm>
#include <vector>

namespace vlxformat {
namespace {

// Serves bounds-checked reads from a buffer and compares runs of two sources. The comparison pulls
// both through a pair of buffers of at most 65536 bytes, so its memory does not grow with the
// length.
constexpr std::size_t CompareChunk = 65536;

}  // namespace

bool MemorySource::Read(std::int64_t offset, std::span<std::uint8_t> out) {
    // Subtracting the offset from the size, once it is known to lie within it, avoids the overflow
    // a sum could have. An empty read at the very end succeeds.
    if (offset < 0 || offset > Size() || static_cast<std::int64_t>(out.size()) > Size() - offset) return false;
    std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
    return true;
}

bool CompareBytes(ByteSource& a, std::int64_t aAt, ByteSource& b, std::int64_t bAt, std::int64_t length,
                  ByteComparison& result) {
    result = ByteComparison{};
    std::vector<std::uint8_t> aChunk(static_cast<std::size_t>(std::min<std::int64_t>(CompareChunk, length)));
    std::vector<std::uint8_t> bChunk(aChunk.size());
    for (std::int64_t done = 0; done < length;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(CompareChunk, length - done));
        std::span<std::uint8_t> aBytes(aChunk.data(), count);
        std::span<std::uint8_t> bBytes(bChunk.data(), count);
        if (!a.Read(aAt + done, aBytes)) {
            result.unread = 1;
            return false;
        }
        if (!b.Read(bAt + done, bBytes)) {
            result.unread = 2;
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (aBytes[i] == bBytes[i]) continue;
            // Set once and counted from the start of the runs, not of the sources: index 10 of the
            // second chunk gives 65546.
            if (result.firstDifferent < 0) result.firstDifferent = done + static_cast<std::int64_t>(i);
            ++result.differentBytes;
        }
        done += static_cast<std::int64_t>(count);
    }
    return true;
}

}  // namespace vlxformat
