// CopyBytes, CopyPlanned and WriteZeros.
#include "block_copy.h"

#include <algorithm>

#include "platform/error_codes.h"
namespace support {
std::int64_t CopyBytes(BinaryFile& source, BinaryFile& target, std::int64_t count, std::span<unsigned char> buffer,
                       Here here) {
    std::int64_t copied = 0;
    // With count 10 and a buffer of 4 the reads ask for 4, 4 and 2 bytes, so the source is never
    // read beyond count.
    while (copied < count) {
        auto want = static_cast<std::size_t>(std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(buffer.size())));
        std::size_t got = ReadBlock(source, buffer.data(), want, here);
        // The end of the source gives 0 bytes and no failure; without this stop copied would not
        // grow and the loop would not end.
        if (got == 0) break;
        WriteBlock(target, buffer.data(), got, here);
        copied += static_cast<std::int64_t>(got);
    }
    return copied;
}

void CopyPlanned(BinaryFile& source, BinaryFile& target, std::int64_t count, std::span<unsigned char> buffer,
                 Here here) {
    if (ShrankWhileRead(count, CopyBytes(source, target, count, buffer, here))) {
        // A short copy leaves no code of its own, so one is stored for CheckIo to report at the
        // caller's line.
        SetIoError(platform::CodeDiskReadError);
        CheckIo(here);
    }
}

void WriteZeros(BinaryFile& target, std::int64_t count, std::span<unsigned char> buffer, Here here) {
    std::ranges::fill(buffer, 0);
    while (count > 0) {
        auto amount = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
        WriteBlock(target, buffer.data(), amount, here);
        count -= static_cast<std::int64_t>(amount);
    }
}

}  // namespace support
