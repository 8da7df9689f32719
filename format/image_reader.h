// Reading an image's header and directory (image_format.h) from a source that may be short, cut
// or hostile.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_access.h"
#include "image_format.h"

namespace vlxformat {

enum class MagicKind { Valid, Zero, Other };

struct DirectoryEntry {
    int index = 0;  // place in the directory, from 1
    vlxformat::PackedName name{};
    std::int64_t offset = 0;  // the stored signed 32-bit value
    std::uint16_t storedSize = 0;
};

// The directory as it is stored, 18 bytes an entry, each entry made when it is asked for: a count
// that fills the file costs the file's size and no more.
class DirectoryTable {
public:
    class Iterator {
    public:
        Iterator(const DirectoryTable& table, std::size_t position) : table_(&table), position_(position) {}
        DirectoryEntry operator*() const { return (*table_)[position_]; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        const DirectoryTable* table_;
        std::size_t position_;
    };

    std::size_t size() const { return bytes_.size() / vlxformat::DirectoryEntrySize; }
    bool empty() const { return bytes_.empty(); }
    DirectoryEntry operator[](std::size_t position) const;
    // The offset alone, for sorting.
    std::int64_t Offset(std::size_t position) const;
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }
    // Whole records, as the directory holds them.
    void Append(std::span<const std::uint8_t> records) { bytes_.insert(bytes_.end(), records.begin(), records.end()); }
    void Reserve(std::size_t entries) { bytes_.reserve(entries * vlxformat::DirectoryEntrySize); }

private:
    std::vector<std::uint8_t> bytes_;
};

enum class HeaderStatus {
    Ok,
    TooShort,          // fewer than the 8 bytes of magic and count
    NegativeCount,     // the count is below 0
    DirectoryPastEnd,  // the directory the count asks for runs past the end of the input
    ReadFailed,        // the source could not be read
};

struct ImageHeader {
    std::array<std::uint8_t, 4> magic{};
    MagicKind magicKind = MagicKind::Other;
    std::int64_t count = 0;
    std::int64_t headerBytes = vlxformat::HeaderStart;  // vlxformat::HeaderSize(count)
    std::int64_t available = 0;              // the bytes of the input from the image's start
    DirectoryTable entries;                  // only when the whole directory is there
};

// Reads magic, count and directory. The directory is held only when the input holds all of it, so
// memory stays within the input's size whatever the count says.
HeaderStatus ReadImageHeader(ByteSource& source, ImageHeader& header);

// What a place holds, by the order vlxbuild writes in: the header first, with four zero bytes where
// the magic goes, the count and the directory (every name filled with spaces, never a zero byte);
// then the files; the magic last.
enum class PlaceKind {
    Image,     // the magic
    CutImage,  // four zero bytes, then a count above 0 and a first name without a zero byte as far
               // as the input holds them; or, for a whole input, fewer than 8 bytes, all zero
    NoImage,   // anything else: another magic, zeros (a count of 0 or below, a zero byte in the
               // first name), or fewer than 8 bytes inside a larger input
};
struct PlaceHolding {
    PlaceKind kind = PlaceKind::NoImage;
    std::string reason;  // for NoImage: what stands there instead, as a message
};
// wholeInput: the source is the file itself, not a window into a larger one.
PlaceHolding ClassifyPlace(ByteSource& source, bool wholeInput);

// The reason for a status that stops the reading of an image, as a message.
std::string HeaderStatusText(HeaderStatus status, const ImageHeader& header);

// "4D 46 53 00"
std::string MagicText(const std::array<std::uint8_t, 4>& magic);

// An offset as vlxbuild prints it: eight upper-case hexadecimal digits and "h".
std::string OffsetText(std::int64_t offset);

}  // namespace vlxformat
