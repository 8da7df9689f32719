// The header's fields.
#include "image_format.h"

#include <algorithm>

namespace vlxformat {

namespace {
// The 12 name bytes come first, so the offset takes bytes 12 to 15 and the size bytes 16 and 17,
// which fills the 18-byte record.
constexpr std::size_t OffsetField = 12;
constexpr std::size_t SizeField = 16;
constexpr std::size_t CountField = 4;
}  // namespace

// Stores only the low bytes asked for and drops the rest: 0x12345 in two bytes becomes 45 23.
void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLittleEndian(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one: 45 23 gives
    // 0x23, then 0x2345.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

DirectoryRecord EncodeEntry(const EntryFields& fields) {
    DirectoryRecord record{};
    std::ranges::copy(fields.name, record.begin());
    // The cast keeps the bit pattern of a negative offset, and DecodeEntryOffset casts it back: -1
    // is stored as four FF bytes.
    PutLittleEndian(record.data() + OffsetField, static_cast<std::uint32_t>(fields.offset), 4);
    PutLittleEndian(record.data() + SizeField, fields.storedSize, 2);
    return record;
}

EntryFields DecodeEntry(const std::uint8_t* record) {
    EntryFields fields;
    std::copy_n(record, fields.name.size(), fields.name.begin());
    fields.offset = DecodeEntryOffset(record);
    fields.storedSize = static_cast<std::uint16_t>(GetLittleEndian(record + SizeField, 2));
    return fields;
}

std::int32_t DecodeEntryOffset(const std::uint8_t* record) {
    return static_cast<std::int32_t>(GetLittleEndian(record + OffsetField, 4));
}

std::int32_t DecodeCount(const std::uint8_t* header) {
    return static_cast<std::int32_t>(GetLittleEndian(header + CountField, 4));
}

}  // namespace vlxformat
