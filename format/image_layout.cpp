// The bank rule.
#include "image_layout.h"

namespace vlxformat {

std::int64_t PlacedOffset(std::int64_t cursor, std::uint16_t storedSize) {
    // A cursor already on a step still moves on by a full step.
    cursor = (cursor / AlignStep + 1) * AlignStep;
    // Strictly greater: a file that ends exactly at the end of its bank stays.
    if (cursor % BankSize + storedSize > BankSize) cursor = (cursor / BankSize + 1) * BankSize;
    return cursor;
}

std::int64_t PaddedLength(std::int64_t dataEnd) {
    return dataEnd % BankSize == 0 ? dataEnd : (dataEnd / BankSize + 1) * BankSize;
}

std::int64_t LayoutCursor::Place(std::int64_t fullSize) {
    std::int64_t offset = PlacedOffset(cursor_, static_cast<std::uint16_t>(fullSize & 0xFFFF));
    cursor_ = offset + fullSize;
    return offset;
}

}  // namespace vlxformat
