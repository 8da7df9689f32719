// CompareWithList.
#include "list_compare.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "image_layout.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::size_t CompareChunk = 65536;

// One kind per difference that can come once per listed file or per entry.
enum class Kind { Missing, NotInImage, OtherSize, OtherOffset, Unreadable, OtherBytes, NotInList, Count };

constexpr KindRule KindRules[] = {
    {Severity::Problem, "missing files"},
    {Severity::Problem, "listed files not in the image"},
    {Severity::Problem, "listed files of another size"},
    {Severity::Problem, "listed files at another offset"},
    {Severity::Problem, "listed files that cannot be compared"},
    {Severity::Problem, "listed files with other bytes"},
    {Severity::Problem, "entries not in the list"},
};
static_assert(std::size(KindRules) == static_cast<std::size_t>(Kind::Count));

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
        // A read past the end has no system error to give: the reason is the length.
        if (!file.Read(at, a)) {
            reason = file.Failure().empty() ? "it holds only " + std::to_string(file.Size()) + " bytes now" : file.Failure();
            return -2;
        }
        if (!image.Read(offset + at, b)) {
            reason = image.Failure().empty() ? "the image holds only " + std::to_string(image.Size()) + " bytes" : image.Failure();
            return -2;
        }
        auto [differs, ignored] = std::ranges::mismatch(a, b);
        if (differs != a.end()) return at + (differs - a.begin());
        at += static_cast<std::int64_t>(count);
    }
    return -1;
}

bool NameBefore(const vlxformat::PackedName& a, const vlxformat::PackedName& b) {
    return vlxformat::ComparePackedNames(a, b) < 0;
}

// The entries of the names a list gives, by name and in offset order within a name. One pass over
// the directory, and 4 bytes for each entry of a listed name: the rest of the directory costs
// nothing, whatever its count.
class ListedEntries {
public:
    ListedEntries(const ImageHeader& header, const ImageLayout& layout, const std::vector<vlxformat::PackedName>& listed)
        : names_(listed) {
        std::ranges::sort(names_, NameBefore);
        names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
        // Counted first, then placed: no vector grows to twice what it holds.
        starts_.assign(names_.size() + 1, 0);
        for (std::uint32_t position : layout.offsetOrder) {
            if (std::optional<std::size_t> name = Find(header.entries[position].name)) ++starts_[*name + 1];
        }
        for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
        positions_.resize(starts_.back());
        taken_.assign(starts_.begin(), starts_.end() - 1);
        for (std::uint32_t position : layout.offsetOrder) {
            if (std::optional<std::size_t> name = Find(header.entries[position].name)) positions_[taken_[*name]++] = position;
        }
        taken_.assign(starts_.begin(), starts_.end() - 1);
    }

    // The next entry of the name not taken yet, in offset order; none when all are.
    std::optional<std::size_t> Take(const vlxformat::PackedName& name) {
        std::optional<std::size_t> found = Find(name);
        if (!found || taken_[*found] == starts_[*found + 1]) return std::nullopt;
        return positions_[taken_[*found]++];
    }

private:
    std::optional<std::size_t> Find(const vlxformat::PackedName& name) const {
        auto at = std::ranges::lower_bound(names_, name, NameBefore);
        if (at == names_.end() || *at != name) return std::nullopt;
        return static_cast<std::size_t>(at - names_.begin());
    }

    std::vector<vlxformat::PackedName> names_;  // sorted, each once
    std::vector<std::size_t> starts_;           // of each name's entries in positions_, and the end
    std::vector<std::size_t> taken_;            // the next entry of each name
    std::vector<std::uint32_t> positions_;
};

// The listed files that were found; each missing one is a finding.
std::vector<const ListedFile*> FoundFiles(const std::vector<ListedFile>& files, CountedFindings& findings) {
    std::vector<const ListedFile*> found;
    for (const ListedFile& file : files) {
        if (file.found) {
            found.push_back(&file);
        } else {
            findings.Add(Kind::Missing, [&] {
                return "missing file: " + ShownName(file.line) + (file.cut ? "... is longer than 255 characters" : " is not found");
            });
        }
    }
    return found;
}

// The offsets vlxbuild plans now, in list order; false, with the finding, when the files do not fit.
bool PlanListed(const std::vector<const ListedFile*>& found, vlxformat::LayoutCursor& cursor, std::vector<std::int64_t>& planned,
                CountedFindings& findings) {
    for (const ListedFile* file : found) {
        planned.push_back(cursor.Place(file->size));
        if (cursor.Cursor() >= vlxformat::ImageLimit) {
            findings.Problem("too large: the listed files do not fit in an image below 2 GiB (from " + ShownName(file->line) +
                             " on), so vlxbuild builds no image");
            return false;
        }
    }
    return true;
}

// A listed file against the entry it met: its size, its offset and, when the sizes agree, its bytes.
void CompareEntry(ByteSource& image, const ListedFile& file, const DirectoryEntry& entry, const EntryLength& length,
                  std::int64_t planned, CountedFindings& findings) {
    bool sameSize = length.length ? *length.length == file.size : entry.storedSize == (file.size & 0xFFFF);
    if (!sameSize) {
        findings.Add(Kind::OtherSize, [&] {
            return "other size: " + ShownName(file.line) + " has " + std::to_string(file.size) + " bytes, " + EntryLabel(entry) +
                   " holds " + (length.length ? std::to_string(*length.length) : "a length that does not fit");
        });
    }
    if (entry.offset != planned) {
        findings.Add(Kind::OtherOffset, [&] {
            return "other offset: vlxbuild puts " + ShownName(file.line) + " at " + OffsetText(planned) + ", " + EntryLabel(entry) +
                   " lies at " + OffsetText(entry.offset);
        });
    }
    if (!sameSize || entry.offset < 0) return;
    std::string reason;
    std::int64_t at = FirstDifference(image, entry.offset, file.resolved, file.size, reason);
    if (at == -2) {
        findings.Add(Kind::Unreadable,
                     [&] { return "cannot compare " + ShownName(file.line) + " with " + EntryLabel(entry) + ": " + reason; });
    } else if (at >= 0) {
        findings.Add(Kind::OtherBytes, [&] {
            return "other bytes: " + ShownName(file.line) + " differs from " + EntryLabel(entry) + " at byte " +
                   std::to_string(at) + " of the file";
        });
    }
}

}  // namespace

std::vector<Finding> CompareWithList(ByteSource& image, const ImageHeader& header, const ImageLayout& layout,
                                     const std::vector<ListedFile>& files) {
    CountedFindings findings(KindRules);
    std::vector<const ListedFile*> found = FoundFiles(files, findings);
    vlxformat::LayoutCursor cursor(static_cast<std::int32_t>(std::min<std::size_t>(found.size(), INT32_MAX)));
    std::vector<std::int64_t> planned;
    if (!PlanListed(found, cursor, planned, findings)) return findings.Take();

    // Each listed file meets the image entry of its name that comes next in offset order.
    std::vector<vlxformat::PackedName> names;
    names.reserve(found.size());
    for (const ListedFile* file : found) names.push_back(vlxformat::MakePackedName(file->line));
    ListedEntries entries(header, layout, names);
    std::vector<bool> matched(header.entries.size(), false);
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::optional<std::size_t> taken = entries.Take(names[i]);
        if (!taken) {
            findings.Add(Kind::NotInImage, [&] {
                return "not in the image: " + ShownName(found[i]->line) + " (" + ShownName(vlxformat::TrimmedName(names[i])) + ")";
            });
            continue;
        }
        matched[*taken] = true;
        CompareEntry(image, *found[i], header.entries[*taken], layout.lengths[*taken], planned[i], findings);
    }
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        if (!matched[position]) findings.Add(Kind::NotInList, [&] { return "not in the list: " + EntryLabel(header.entries[position]); });
    }
    std::int64_t expectedBytes = vlxformat::PaddedLength(cursor.Cursor());
    if (layout.wholeInput && expectedBytes != layout.imageBytes) {
        findings.Problem("other length: vlxbuild makes an image of " + std::to_string(expectedBytes) + " bytes, this one has " +
                         std::to_string(layout.imageBytes));
    }
    return findings.Take();
}

}  // namespace vlxinfo
