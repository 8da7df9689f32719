// The cat command: one file of an image, as bytes, on standard output.
#include <algorithm>
#include <vector>

#include "command_io.h"
#include "extraction.h"
#include "members.h"
#include "opened_image.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::int64_t CatChunk = 65536;

constexpr std::size_t ShownEntries = 10;

// "entry 7 (TWICE.BIN~2)", "entries 1 (A.BIN), 8 (a.bin~2)": the indexes and the names extract writes
// the files under, ten at most and the count of the rest.
std::string Entries(const ImageHeader& header, const std::vector<ExtractItem>& items,
                    const std::vector<std::size_t>& itemOf, const std::vector<std::size_t>& positions) {
    std::string text = positions.size() == 1 ? "entry " : "entries ";
    for (std::size_t i = 0; i < positions.size() && i < ShownEntries; ++i) {
        std::size_t position = positions[i];
        std::size_t item = itemOf[position];
        text += (i == 0 ? "" : ", ") + std::to_string(header.entries[position].index) +
                (item < items.size() ? " (" + ShownName(items[item].fileName) + ")" : "");
    }
    if (positions.size() > ShownEntries) text += " and " + std::to_string(positions.size() - ShownEntries) + " more";
    return text;
}

}  // namespace

int RunCat(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    const std::string& name = options.operands[1];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    // A name stored once picks its entry; only otherwise are the names extract writes worked out.
    std::vector<std::size_t> stored = StoredUnder(image.header, name);
    std::optional<std::size_t> picked;
    if (stored.size() == 1) {
        picked = stored[0];
    } else {
        std::vector<ExtractItem> items = PlanExtraction(image.header, image.layout);
        std::vector<std::size_t> itemOf(image.header.entries.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) itemOf[items[i].position] = i;
        picked = WrittenUnder(items, name);
        std::erase(stored, picked.value_or(image.header.entries.size()));
        if (!picked && stored.empty()) {
            return io.Error(path, "no file named " + ShownName(name) + " (vlxinfo list shows the names)");
        }
        if (!picked) {
            return io.Error(path, ShownName(name) + " names " + std::to_string(stored.size()) + " files, " +
                                      Entries(image.header, items, itemOf, stored) +
                                      "; nothing written (give the name that extract writes one under)");
        }
        if (!stored.empty()) {
            io.Error(path, "warning: " + Entries(image.header, items, itemOf, stored) + " also stored as " +
                               ShownName(name) + "; this is " + Entries(image.header, items, itemOf, {*picked}),
                     StatusOk);
        }
    }
    const DirectoryEntry entry = image.header.entries[*picked];
    std::string shown = ShownName(vlxformat::TrimmedName(entry.name));
    if (entry.offset < 0 || entry.offset > image.header.available) {
        return io.Error(path, shown + ": its offset " + OffsetText(entry.offset) + " lies outside the image; nothing written",
                        StatusProblems);
    }
    // The length extract gives the file, and the same warnings when the layout rule leaves it open.
    const EntryLength fitted = image.layout.lengths[*picked];
    std::int64_t length = std::min<std::int64_t>(fitted.length.value_or(entry.storedSize), image.header.available - entry.offset);
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(CatChunk, length)));
    for (std::int64_t at = 0; at < length && !io.WriteFailed();) {
        std::span<std::uint8_t> bytes(chunk.data(), static_cast<std::size_t>(std::min(CatChunk, length - at)));
        if (!image.source->Read(entry.offset + at, bytes)) return io.Finish(io.Error(path, image.source->Failure()));
        io.Bytes(bytes);
        at += static_cast<std::int64_t>(bytes.size());
    }
    int status = StatusOk;
    std::string warning;
    if (!fitted.length) {
        warning = "no length fits the layout rule: " + std::to_string(length) + " bytes written";
    } else if (fitted.ambiguous) {
        warning = "more than one length fits: the shortest, " + std::to_string(length) + " bytes, written";
    } else if (length != *fitted.length) {
        warning = "the image ends after " + std::to_string(length) + " of its bytes";
    }
    if (!warning.empty()) {
        io.Error(path, shown + ": warning: " + warning);
        status = StatusProblems;
    }
    return io.Finish(status);
}

}  // namespace vlxinfo
