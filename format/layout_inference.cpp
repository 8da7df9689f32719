// InferLayout.
#include "layout_inference.h"

#include <algorithm>

#include "image_layout.h"

namespace vlxformat {

namespace {

// Works out the full length of each file in an image from its offset, its 16-bit stored size and
// the place of the next file. InferLayout sorts the directory by offset, gives FitLengths a window
// of possible ends and a test for each entry, and then marks overlaps; ForEachOverlap needs the
// order and the lengths to be in place by then. LengthTable packs a result into one number, and
// TakenLength turns it into a byte count inside the input.
constexpr std::int64_t SizeModulus = 65536;

// The lengths s + k * 65536 whose ends fall in [low, high] and that pass the test: the shortest
// one, and whether there is another.
template <class Fits>
EntryLength FitLengths(std::int64_t offset, std::uint16_t storedSize, std::int64_t low, std::int64_t high, Fits fits) {
    EntryLength result;
    std::int64_t first = offset + storedSize;
    // Rounds up to the first end not below low. With offset 0, stored size 100 and low 70000, k is
    // (69900 + 65535) / 65536 = 2, so the first end tried is 131172. When low is not above first,
    // k is 0: a length is never below the stored size.
    std::int64_t k = low > first ? (low - first + SizeModulus - 1) / SizeModulus : 0;
    for (std::int64_t end = first + k * SizeModulus; end <= high; end += SizeModulus) {
        if (!fits(end)) continue;
        if (result.length) {
            result.ambiguous = true;
            break;
        }
        result.length = end - offset;
    }
    return result;
}

}  // namespace

EntryLength LengthTable::operator[](std::size_t position) const {
    std::int64_t value = values_[position];
    // None is -1, which has every bit set, so it must be told apart before the ambiguous bit is
    // looked at.
    if (value == None) return {};
    return {value & ~AmbiguousBit, (value & AmbiguousBit) != 0};
}

void LengthTable::Set(std::size_t position, const EntryLength& length) {
    values_[position] = length.length ? *length.length | (length.ambiguous ? AmbiguousBit : 0) : None;
}

std::int64_t TakenLength(const DirectoryEntry& entry, const EntryLength& fitted, std::int64_t available) {
    // Keeps the difference below from going negative. An offset equal to available passes and
    // gives 0 there.
    if (entry.offset < 0 || entry.offset > available) return 0;
    return std::min(fitted.length.value_or(entry.storedSize), available - entry.offset);
}

void ForEachOverlap(const ImageHeader& header, const ImageLayout& layout,
                    const std::function<void(std::size_t, std::size_t)>& overlap) {
    std::int64_t reached = 0;
    std::size_t owner = 0;
    for (std::uint32_t position : layout.offsetOrder) {
        const DirectoryEntry entry = header.entries[position];
        std::int64_t length = TakenLength(entry, layout.lengths[position], header.available);
        // An empty entry holds no bytes to read twice.
        if (length == 0) continue;
        // An overlapping entry does not move reached, so later entries are measured against the
        // kept one only. With bytes 0 to 99 kept, an entry at 50 of 200 bytes overlaps, yet one at
        // 120 is kept.
        if (entry.offset < reached) {
            overlap(position, owner);
            continue;
        }
        reached = entry.offset + length;
        owner = position;
    }
}

ImageLayout InferLayout(const ImageHeader& header, bool wholeInput) {
    ImageLayout layout;
    layout.wholeInput = wholeInput;
    const auto& entries = header.entries;
    layout.offsetOrder.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) layout.offsetOrder[i] = static_cast<std::uint32_t>(i);
    std::ranges::stable_sort(layout.offsetOrder, {}, [&](std::size_t i) { return entries.Offset(i); });
    layout.lengths.resize(entries.size());

    for (std::size_t place = 0; place < layout.offsetOrder.size(); ++place) {
        const DirectoryEntry entry = entries[layout.offsetOrder[place]];
        EntryLength length;
        // Such an entry keeps the "none" that resize gave it.
        if (entry.offset < 0) continue;
        // A next region past the end of the input (a cut image) bounds nothing but the input does.
        bool nextInside = place + 1 < layout.offsetOrder.size() &&
                          entries[layout.offsetOrder[place + 1]].offset <= header.available;
        if (nextInside) {
            const DirectoryEntry next = entries[layout.offsetOrder[place + 1]];
            // The step moves at most 16 bytes and the bank move at most one bank further; no region
            // runs past the input.
            length = FitLengths(entry.offset, entry.storedSize, next.offset - vlxformat::BankSize - vlxformat::AlignStep,
                                std::min(next.offset - 1, header.available),
                                [&](std::int64_t end) { return vlxformat::PlacedOffset(end, next.storedSize) == next.offset; });
        } else if (place + 1 == layout.offsetOrder.size() && wholeInput && header.available % vlxformat::BankSize == 0) {
            // The data must end within the last bank: had it ended a whole bank earlier, the
            // padding would have stopped there. So the window holds exactly BankSize ends.
            length = FitLengths(entry.offset, entry.storedSize, header.available - vlxformat::BankSize + 1, header.available,
                                [](std::int64_t) { return true; });
        } else {
            // Only the input bounds the end here, so the stored size fits first, and room for
            // another 65536 bytes makes the length ambiguous.
            length = FitLengths(entry.offset, entry.storedSize, 0, header.available, [](std::int64_t) { return true; });
        }
        layout.lengths.Set(layout.offsetOrder[place], length);
    }

    layout.overlapping.assign(entries.size(), false);
    ForEachOverlap(header, layout, [&](std::size_t position, std::size_t) { layout.overlapping[position] = true; });

    if (wholeInput) {
        layout.imageBytes = header.available;
    } else {
        // Starting from the header's end keeps an image without entries at least as long as its
        // header.
        std::int64_t dataEnd = header.headerBytes;
        if (!layout.offsetOrder.empty()) {
            const DirectoryEntry last = entries[layout.offsetOrder.back()];
            const EntryLength length = layout.lengths[layout.offsetOrder.back()];
            dataEnd = std::max(dataEnd, last.offset + length.length.value_or(last.storedSize));
        }
        layout.imageBytes = std::min(vlxformat::PaddedLength(dataEnd), header.available);
    }
    return layout;
}

}  // namespace vlxformat
