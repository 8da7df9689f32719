// Where every file's bytes lie in an image: after the header, each on the next 16-byte step, and
// moved to the next 16 KiB bank start when it would otherwise run past the end of its bank; the
// image ends padded to a whole bank.
#pragma once

#include <cstdint>

#include "image_format.h"

namespace vlxformat {

inline constexpr std::int64_t AlignStep = 16;
inline constexpr std::int64_t BankSize = 16384;
// Offsets are signed 32-bit in the directory, so nothing may reach 2 GiB.
inline constexpr std::int64_t ImageLimit = std::int64_t{1} << 31;

// Where a file of the given size modulo 65536 goes when the cursor stands at cursor: the bank rule.
std::int64_t PlacedOffset(std::int64_t cursor, std::uint16_t storedSize);

// The length of an image whose data ends at dataEnd: padded to a multiple of the bank size.
std::int64_t PaddedLength(std::int64_t dataEnd);
// The banks that bytes of an image of this length fall in, a last partial one included.
constexpr std::int64_t BanksOf(std::int64_t length) { return (length + BankSize - 1) / BankSize; }

// The planning cursor: the first image position after everything planned so far.
class LayoutCursor {
public:
    explicit LayoutCursor(std::int32_t entryCount) : cursor_(HeaderSize(entryCount)) {}
    // Plans a file of the given full size and gives its offset. The bank rule sees only the low
    // 16 bits of the size, as the directory does.
    std::int64_t Place(std::int64_t fullSize);
    std::int64_t Cursor() const { return cursor_; }

private:
    std::int64_t cursor_;
};

}  // namespace vlxformat
