// DiffImages.
#include "image_diff.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "stored_names.h"

namespace vlxformat {

namespace {

// The directory positions in the order of the stored names, a name held twice in directory order.
std::vector<std::uint32_t> NameOrder(const ImageHeader& header) {
    std::vector<std::uint32_t> order(header.entries.size());
    std::iota(order.begin(), order.end(), 0u);
    // Sorts positions and leaves the entries where they are. The sort must be stable: it keeps
    // entries of one name in directory order, by which DiffImages pairs them.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return header.entries[x].name < header.entries[y].name; });
    return order;
}

// The bytes a file has in its input: those of its length that the input holds, none when its offset
// lies outside.
FilePlace Place(const ImageSide& side, std::size_t position) {
    const DirectoryEntry& entry = side.header.entries[position];
    return {entry.index, entry.offset, TakenLength(entry, side.layout.lengths[position], side.header.available),
            side.layout.overlapping[position]};
}

void Unread(ImageDiffSummary& summary, int side, const ImageSide& a, const ImageSide& b) {
    summary.unread = side;
    summary.failure = (side == 1 ? a : b).source.Failure();
    // Gives a reason even when the source has none, so failure is not empty once unread is set.
    if (summary.failure.empty()) summary.failure = "cannot be read";
}

}  // namespace

// Merges the two name orders like sorted lists, one step per name or matched pair.
ImageDiffSummary DiffImages(ImageSide a, ImageSide b, const std::function<void(const FileChange&)>& change) {
    ImageDiffSummary summary;
    std::vector<std::uint32_t> aOrder = NameOrder(a.header);
    std::vector<std::uint32_t> bOrder = NameOrder(b.header);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < aOrder.size() || j < bOrder.size()) {
        bool inA = i < aOrder.size();
        bool inB = j < bOrder.size();
        if (inA && inB) {
            vlxformat::PackedName aName = a.header.entries[aOrder[i]].name;
            vlxformat::PackedName bName = b.header.entries[bOrder[j]].name;
            // The smaller name goes alone, equal names go together. With X, Y in A and X, X in B,
            // the steps are X with X, then B's second X as added, then Y as removed. The
            // comparison must be the one NameOrder sorts by.
            inA = !(bName < aName);
            inB = !(aName < bName);
        }
        FileChange file;
        if (inA) file.a = Place(a, aOrder[i]);
        if (inB) file.b = Place(b, bOrder[j]);
        file.name = vlxformat::TrimmedName((inA ? a.header.entries[aOrder[i]] : b.header.entries[bOrder[j]]).name);
        i += inA;
        j += inB;
        if (inA && inB && (file.a->overlaps || file.b->overlaps)) {
            ++summary.uncompared;
            // Without a comparison, only a new offset or length can show a change; an entry with
            // neither is counted as uncompared and not passed on.
            if (!file.Moved() && !file.Resized()) continue;
            ++summary.changed;
        } else if (inA && inB) {
            // Covers the shorter length only; a longer tail shows through Resized.
            if (!CompareBytes(a.source, file.a->offset, b.source, file.b->offset, std::min(file.a->length, file.b->length),
                              file.bytes)) {
                // The summary keeps the counts so far, and changes already passed to the callback
                // stand.
                Unread(summary, file.bytes.unread, a, b);
                return summary;
            }
            if (!file.Moved() && !file.Resized() && file.bytes.differentBytes == 0) continue;
            ++summary.changed;
        } else {
            ++(inA ? summary.removed : summary.added);
        }
        change(file);
    }
    // The whole inputs are compared only when no file differs. This also reaches the bytes of
    // files left uncompared above.
    if (summary.added + summary.removed + summary.changed > 0) return summary;
    std::int64_t shorter = std::min(a.source.Size(), b.source.Size());
    ByteComparison whole;
    if (!CompareBytes(a.source, 0, b.source, 0, shorter, whole)) {
        Unread(summary, whole.unread, a, b);
        return summary;
    }
    if (whole.firstDifferent >= 0) {
        summary.otherByte = whole.firstDifferent;
    } else if (a.source.Size() != b.source.Size()) {
        // One input is the start of the other: with 16384 and 32768 bytes, the first difference is
        // at 16384.
        summary.otherByte = shorter;
    }
    return summary;
}

}  // namespace vlxformat
