// CompareWithList.
#include "list_compare.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "image_layout.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::size_t CompareChunk = 65536;

// The first byte at which the file differs from the image's bytes at offset, -1 when none does,
// -2 when either cannot be read.
std::int64_t FirstDifference(ByteSource& image, std::int64_t offset, const std::string& path, std::int64_t size,
                             std::string& reason) {
    FileSource file;
    if (!file.Open(path)) {
        reason = file.Failure();
        return -2;
    }
    std::vector<std::uint8_t> ours(CompareChunk);
    std::vector<std::uint8_t> theirs(CompareChunk);
    for (std::int64_t at = 0; at < size;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(CompareChunk, size - at));
        std::span<std::uint8_t> a(ours.data(), count);
        std::span<std::uint8_t> b(theirs.data(), count);
        if (!file.Read(at, a)) {
            reason = file.Failure();
            return -2;
        }
        if (!image.Read(offset + at, b)) {
            reason = image.Failure();
            return -2;
        }
        auto [differs, ignored] = std::ranges::mismatch(a, b);
        if (differs != a.end()) return at + (differs - a.begin());
        at += static_cast<std::int64_t>(count);
    }
    return -1;
}

}  // namespace

std::vector<Finding> CompareWithList(ByteSource& image, const ImageHeader& header, const ImageLayout& layout,
                                     const std::vector<ListedFile>& files) {
    std::vector<Finding> findings;
    auto problem = [&](std::string text) { findings.push_back({Severity::Problem, std::move(text)}); };

    std::vector<const ListedFile*> found;
    for (const ListedFile& file : files) {
        if (file.found) {
            found.push_back(&file);
        } else {
            problem("missing file: " + ShownName(file.line) + (file.cut ? "... is longer than 255 characters" : " is not found"));
        }
    }
    // The layout vlxbuild plans now, in list order.
    vlxformat::LayoutCursor cursor(static_cast<std::int32_t>(std::min<std::size_t>(found.size(), INT32_MAX)));
    std::vector<std::int64_t> planned;
    for (const ListedFile* file : found) {
        planned.push_back(cursor.Place(file->size));
        if (cursor.Cursor() >= vlxformat::ImageLimit) {
            problem("too large: the listed files do not fit in an image below 2 GiB (from " + ShownName(file->line) +
                    " on), so vlxbuild builds no image");
            return findings;
        }
    }

    // Each listed file meets the image entry of its name that comes next in offset order.
    std::map<vlxformat::PackedName, std::vector<std::size_t>> byName;
    for (std::size_t position : layout.offsetOrder) byName[header.entries[position].name].push_back(position);
    std::map<vlxformat::PackedName, std::size_t> taken;
    std::vector<bool> matched(header.entries.size(), false);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const ListedFile& file = *found[i];
        vlxformat::PackedName name = vlxformat::MakePackedName(file.line);
        std::size_t occurrence = taken[name]++;
        auto candidates = byName.find(name);
        if (candidates == byName.end() || occurrence >= candidates->second.size()) {
            problem("not in the image: " + ShownName(file.line) + " (" + ShownName(TrimmedName(name)) + ")");
            continue;
        }
        std::size_t position = candidates->second[occurrence];
        matched[position] = true;
        const DirectoryEntry& entry = header.entries[position];
        const EntryLength& length = layout.lengths[position];
        bool sameSize = length.length ? *length.length == file.size : entry.storedSize == (file.size & 0xFFFF);
        if (!sameSize) {
            problem("other size: " + ShownName(file.line) + " has " + std::to_string(file.size) + " bytes, " + EntryLabel(entry) +
                    " holds " + (length.length ? std::to_string(*length.length) : "a length that does not fit"));
        }
        if (entry.offset != planned[i]) {
            problem("other offset: vlxbuild puts " + ShownName(file.line) + " at " + OffsetText(planned[i]) + ", " + EntryLabel(entry) +
                    " lies at " + OffsetText(entry.offset));
        }
        if (sameSize && entry.offset >= 0) {
            std::string reason;
            std::int64_t at = FirstDifference(image, entry.offset, file.resolved, file.size, reason);
            if (at == -2) {
                problem("cannot compare " + ShownName(file.line) + " with " + EntryLabel(entry) + ": " + reason);
            } else if (at >= 0) {
                problem("other bytes: " + ShownName(file.line) + " differs from " + EntryLabel(entry) + " at byte " +
                        std::to_string(at) + " of the file");
            }
        }
    }
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        if (!matched[position]) problem("not in the list: " + EntryLabel(header.entries[position]));
    }
    std::int64_t expectedBytes = vlxformat::PaddedLength(cursor.Cursor());
    if (layout.wholeInput && expectedBytes != layout.imageBytes) {
        problem("other length: vlxbuild makes an image of " + std::to_string(expectedBytes) + " bytes, this one has " +
                std::to_string(layout.imageBytes));
    }
    return findings;
}

}  // namespace vlxinfo
