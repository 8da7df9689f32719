// PlanLayout and the bank rule.
#include "layout.h"

#include "binary_file.h"
#include "console.h"
#include "console_texts.h"
#include "hex_text.h"
#include "integer_text.h"

namespace vlxbuild {

std::int64_t HeaderSize(std::int32_t entryCount) { return 8 + 18 * std::int64_t{entryCount}; }

std::int64_t PlacedOffset(std::int64_t cursor, std::uint16_t dataSize) {
    // A cursor already on a step still moves on by a full step.
    cursor = (cursor / AlignStep + 1) * AlignStep;
    // Strictly greater: a file that ends exactly at the end of its bank stays.
    if (cursor % BankSize + dataSize > BankSize) cursor = (cursor / BankSize + 1) * BankSize;
    return cursor;
}

std::int64_t LayoutCursor::Place(std::int64_t fullSize) {
    std::int64_t offset = PlacedOffset(cursor_, static_cast<std::uint16_t>(fullSize & 0xFFFF));
    cursor_ = offset + fullSize;
    return offset;
}

std::string OffsetLine(std::int64_t offset, std::string_view path, std::int64_t fullSize) {
    std::string line(texts::OffsetStart);
    line += HexLong(static_cast<std::int32_t>(offset));
    line += texts::OffsetMiddle;
    line += path;
    line += texts::SizeStart;
    line += DecimalText(fullSize);
    line += texts::SizeEnd;
    return line;
}

std::string TooLargeLine(std::string_view path) {
    std::string line(texts::TooLargeStart);
    line += path;
    line += texts::TooLargeEnd;
    return line;
}

bool PlanLayout(BuildList& list) {
    LayoutCursor cursor(list.entryCount);
    for (BuildEntry* entry = list.firstEntry; entry != nullptr; entry = entry->nextEntry) {
        BinaryFile file;
        OpenReadOnly(file, entry->listedPath);
        std::int64_t fullSize = FileSize(file);
        Close(file);
        std::int64_t offset = cursor.Place(fullSize);
        if (cursor.Cursor() >= ImageLimit) {
            ConsoleLine({TooLargeLine(entry->listedPath)});
            return false;
        }
        entry->fullSize = fullSize;
        entry->dataSize = static_cast<std::uint16_t>(fullSize & 0xFFFF);
        entry->dataOffset = static_cast<std::int32_t>(offset);
        ConsoleLine({OffsetLine(offset, entry->listedPath, fullSize)});
    }
    return true;
}

}  // namespace vlxbuild
