// The cat command: one file of an image, as bytes, on standard output.
#include <algorithm>
#include <optional>
#include <unordered_map>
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
std::string Entries(const ImageHeader& header, const ExtractionPlan& plan, const std::vector<std::size_t>& positions) {
    std::string text = positions.size() == 1 ? "entry " : "entries ";
    auto count = static_cast<std::ptrdiff_t>(std::min(positions.size(), ShownEntries));
    std::vector<std::size_t> shown(positions.begin(), positions.begin() + count);
    // The names they are written under, found in one pass over the plan.
    std::unordered_map<std::size_t, std::string> written;
    for (std::size_t index = 0; index < plan.size(); ++index) {
        if (std::ranges::find(shown, plan.Position(index)) != shown.end()) written[plan.Position(index)] = plan.FileName(index);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto name = written.find(shown[i]);
        text += (i == 0 ? "" : ", ") + std::to_string(header.entries[shown[i]].index) +
                (name == written.end() ? "" : " (" + ShownName(name->second) + ")");
    }
    if (positions.size() > ShownEntries) text += " and " + std::to_string(positions.size() - ShownEntries) + " more";
    return text;
}

// The entry that NAME picks: the one stored under it, else the one extract writes under it; none,
// with the error given, when it picks no file or several.
std::optional<std::size_t> PickMember(const std::string& path, const std::string& name, const ImageHeader& header,
                                      const ImageLayout& layout, Io& io, int& status) {
    // A name stored once picks its entry; only otherwise are the names extract writes worked out.
    std::vector<std::size_t> stored = StoredUnder(header, name);
    if (stored.size() == 1) return stored[0];
    ExtractionPlan plan(header, layout);
    std::optional<std::size_t> picked = WrittenUnder(plan, name);
    std::erase(stored, picked.value_or(header.entries.size()));
    if (!picked && stored.empty()) {
        status = io.Error(path, "no file named " + ShownName(name) + " (vlxinfo list shows the names)");
    } else if (!picked) {
        status = io.Error(path, ShownName(name) + " names " + std::to_string(stored.size()) + " files, " +
                                    Entries(header, plan, stored) +
                                    "; nothing written (give the name that extract writes one under)");
    } else if (!stored.empty()) {
        io.Error(path, "warning: " + Entries(header, plan, stored) + " also stored as " + ShownName(name) +
                           "; this is " + Entries(header, plan, {*picked}),
                 StatusOk);
    }
    return picked;
}

}  // namespace

int RunCat(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    const std::string& name = options.operands[1];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    int refused = StatusOk;
    std::optional<std::size_t> picked = PickMember(path, name, image.header, image.layout, io, refused);
    if (!picked) return refused;
    const DirectoryEntry entry = image.header.entries[*picked];
    std::string shown = ShownName(vlxformat::TrimmedName(entry.name));
    if (entry.offset < 0 || entry.offset > image.header.available) {
        return io.Error(path, shown + ": its offset " + OffsetText(entry.offset) + " lies outside the image; nothing written",
                        StatusProblems);
    }
    // The length extract gives the file, and the same warning when the layout rule leaves it open.
    LengthToWrite written = WrittenLength(entry, image.layout.lengths[*picked], image.header.available);
    std::int64_t length = written.length;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(CatChunk, length)));
    for (std::int64_t at = 0; at < length && !io.WriteFailed();) {
        std::span<std::uint8_t> bytes(chunk.data(), static_cast<std::size_t>(std::min(CatChunk, length - at)));
        if (!image.source->Read(entry.offset + at, bytes)) return io.Finish(io.Error(path, image.source->Failure()));
        io.Bytes(bytes);
        at += static_cast<std::int64_t>(bytes.size());
    }
    if (written.note.empty()) return io.Finish(StatusOk);
    io.Error(path, shown + ": warning: " + written.note);
    return io.Finish(StatusProblems);
}

}  // namespace vlxinfo
