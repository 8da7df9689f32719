// Where every file's bytes lie in the image: after the header, each on the next 16-byte step, and
// moved to the next 16 KiB bank start when it would otherwise run past the end of its bank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "build_list.h"

namespace vlxbuild {

inline constexpr std::int64_t AlignStep = 16;
inline constexpr std::int64_t BankSize = 16384;
// Offsets are signed 32-bit in the directory, so nothing may reach 2 GiB.
inline constexpr std::int64_t ImageLimit = std::int64_t{1} << 31;
// Exit status when the listed files do not fit below that limit.
inline constexpr int ImageTooLargeStatus = 6;

std::int64_t HeaderSize(std::int32_t entryCount);
// Where a file of the given size modulo 65536 goes when the cursor stands at cursor: the bank rule.
std::int64_t PlacedOffset(std::int64_t cursor, std::uint16_t dataSize);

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

// "- Offset <8 hex digits>h: <path> (<size> bytes)"
std::string OffsetLine(std::int64_t offset, std::string_view path, std::int64_t fullSize);
std::string TooLargeLine(std::string_view path);

// Takes every listed file's size, in list order, and sets dataSize, fullSize and dataOffset,
// printing one offset line per entry. Gives false, after printing why, when a file would end at
// 2 GiB or beyond; nothing is planned after it.
bool PlanLayout(BuildList& list);

}  // namespace vlxbuild
