// The full length of every file in an image, which the directory holds only modulo 65536. vlxbuild
// placed the files one after another in list order (the next 16-byte step, then the next bank start
// when the file would run past its bank), so a length fits when the next region in offset order,
// or the image end with its padding, lies where that rule puts it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image_reader.h"

namespace vlxformat {

struct EntryLength {
    std::optional<std::int64_t> length;  // the shortest length that fits; none when none does
    bool ambiguous = false;              // more than one length fits
};

// The lengths by directory position, 8 bytes each: a length, or none, and whether it is ambiguous.
class LengthTable {
public:
    std::size_t size() const { return values_.size(); }
    void resize(std::size_t entries) { values_.assign(entries, None); }
    EntryLength operator[](std::size_t position) const;
    void Set(std::size_t position, const EntryLength& length);

private:
    static constexpr std::int64_t None = -1;
    static constexpr std::int64_t AmbiguousBit = std::int64_t{1} << 62;
    std::vector<std::int64_t> values_;
};

struct ImageLayout {
    // Directory positions (0-based) in offset order, equal offsets in directory order: the list
    // order the layout came from.
    std::vector<std::uint32_t> offsetOrder;  // a directory fits in 2 GiB, so its positions in 32 bits
    LengthTable lengths;
    // By directory position: the entry's bytes (TakenLength, not none) begin inside those of an entry
    // before it in offset order, so they would be read twice: extract skips it and diff compares it
    // not, which bounds what they read by the input (a directory may point every entry at one run).
    std::vector<bool> overlapping;
    // The image's length: the input's when it is the whole image, else the end of the data (the
    // shortest lengths) padded to a bank.
    std::int64_t imageBytes = 0;
    bool wholeInput = true;  // the input is the image alone (not an image inside a binary)
};

// The bytes extract, cat and diff take of an entry: the fitted length, else the stored size, never
// past the input's end; 0 when the offset lies outside the input.
std::int64_t TakenLength(const DirectoryEntry& entry, const EntryLength& fitted, std::int64_t available);

// Calls overlap(position, earlier) for every entry whose bytes begin inside those of an entry kept
// before it in offset order (earlier: that entry's position). The entries kept hold disjoint runs.
void ForEachOverlap(const ImageHeader& header, const ImageLayout& layout,
                    const std::function<void(std::size_t, std::size_t)>& overlap);

// wholeInput: the input ends where the image ends, so its length bounds the last file from both
// sides. Otherwise (an image inside a binary) every length that stays inside the input fits.
ImageLayout InferLayout(const ImageHeader& header, bool wholeInput);

}  // namespace vlxformat
