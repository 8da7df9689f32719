// PlanExtraction, the build list text and writing new files.
#include "extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "image_check.h"
#include "name_rules.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::size_t CopyChunk = 65536;

}  // namespace

LengthToWrite WrittenLength(const DirectoryEntry& entry, const EntryLength& fitted, std::int64_t available) {
    LengthToWrite written;
    written.length = TakenLength(entry, fitted, available);
    written.fits = fitted.length && !fitted.ambiguous && written.length == *fitted.length;
    std::string bytes = std::to_string(written.length);
    if (!fitted.length) {
        written.note = "no length fits the layout rule: " + bytes + " bytes written";
    } else if (fitted.ambiguous) {
        written.note = "more than one length fits: the shortest, " + bytes + " bytes, written";
    } else if (written.length != *fitted.length) {
        written.note = "the image ends after " + bytes + " of its bytes";
    }
    return written;
}

namespace {

// The folded names planned so far, each held as the plan index that has it (its text is made again,
// with the holder's "~" number, only when two hashes agree), with the next number to try after it:
// 12 bytes a name, open addressing in a table sized once for every name at a load of 4/5.
class NameTable {
public:
    static constexpr std::uint32_t ListHolder = 0xFFFFFFFF;
    using NameOf = std::function<std::string(std::uint32_t holder)>;

    NameTable(std::size_t names, NameOf nameOf) : slots_(names + names / 4 + 1), nameOf_(std::move(nameOf)) {}
    // Takes the name for the holder, or gives the slot of the holder that has it already.
    bool Insert(const std::string& folded, std::uint32_t holder, std::size_t& slot) {
        std::uint64_t hash = Hash(folded);
        auto check = static_cast<std::uint32_t>(hash >> 32);
        for (slot = static_cast<std::size_t>(hash % slots_.size());; slot = (slot + 1) % slots_.size()) {
            Slot& at = slots_[slot];
            if (at.holder == Empty) {
                at = {holder, check, 2};
                return true;
            }
            if (at.check == check && nameOf_(at.holder) == folded) return false;
        }
    }
    std::uint32_t& NextSuffix(std::size_t slot) { return slots_[slot].next; }

private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFE;
    struct Slot {
        std::uint32_t holder = Empty;
        std::uint32_t check = 0;  // the upper half of the hash
        std::uint32_t next = 2;   // the next "~" number for a name held twice
    };
    static std::uint64_t Hash(std::string_view text) {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return hash;
    }
    std::vector<Slot> slots_;
    NameOf nameOf_;
};

std::string Numbered(std::string base, std::uint32_t suffix) { return suffix == 0 ? base : base + "~" + std::to_string(suffix); }

}  // namespace

ExtractionPlan::ExtractionPlan(const ImageHeader& header, const ImageLayout& layout) : header_(&header), layout_(&layout) {
    // The offset order puts the offsets below 0 first and those past the input last.
    std::span<const std::uint32_t> order = layout.offsetOrder;
    auto first = std::ranges::partition_point(order, [&](std::uint32_t p) { return header.entries.Offset(p) < 0; });
    auto last = std::ranges::partition_point(order, [&](std::uint32_t p) { return header.entries.Offset(p) <= header.available; });
    positions_ = std::span<const std::uint32_t>(first, last);
    suffixes_.assign(positions_.size(), 0);
    const std::string listName = SystemFoldedName(ListName);
    // Folded, so names that one system takes for one file ("A" and "a", "A" and "A.") are one name.
    NameTable taken(positions_.size() + 1, [&](std::uint32_t holder) {
        return holder == NameTable::ListHolder ? listName : FoldedName(holder, suffixes_[holder]);
    });
    std::size_t slot = 0;
    taken.Insert(listName, NameTable::ListHolder, slot);
    for (std::size_t index = 0; index < positions_.size(); ++index) {
        auto holder = static_cast<std::uint32_t>(index);
        std::string base = FoldedName(index, 0);
        if (taken.Insert(base, holder, slot)) continue;
        // The next number to try for each name held twice, so the search never starts again at 2.
        std::size_t baseSlot = slot;
        do {
            suffixes_[index] = taken.NextSuffix(baseSlot)++;
        } while (!taken.Insert(Numbered(base, suffixes_[index]), holder, slot));
    }
}

SafeName ExtractionPlan::BaseName(std::size_t index) const {
    return SafeFileName(vlxformat::TrimmedName(header_->entries[positions_[index]].name));
}

std::string ExtractionPlan::FoldedName(std::size_t index, std::uint32_t suffix) const {
    // The "~" and the digits fold to themselves, and a safe name never ends in a dot or a space.
    return Numbered(SystemFoldedName(BaseName(index).fileName), suffix);
}

std::string ExtractionPlan::FileName(std::size_t index) const { return Numbered(BaseName(index).fileName, suffixes_[index]); }

ExtractItem ExtractionPlan::operator[](std::size_t index) const {
    ExtractItem item;
    item.position = positions_[index];
    const DirectoryEntry entry = header_->entries[item.position];
    item.offset = entry.offset;
    std::string stored = vlxformat::TrimmedName(entry.name);
    SafeName safe = SafeFileName(stored);
    item.fileName = Numbered(safe.fileName, suffixes_[index]);
    if (safe.replaced) item.notes.push_back("its name " + ShownName(stored) + " is written as " + safe.fileName);
    if (suffixes_[index] != 0) {
        item.notes.push_back("another entry has the name " + safe.fileName + ", so it is written as " + item.fileName);
    }
    if (!RebuildsAs(item.fileName, entry.name) && !safe.replaced && item.notes.empty()) {
        item.notes.push_back("a build list line " + ShownName(item.fileName) + " stores another name");
    }
    LengthToWrite length = WrittenLength(entry, layout_->lengths[item.position], header_->available);
    item.length = length.length;
    item.lengthFits = length.fits;
    if (!length.note.empty()) item.notes.push_back(length.note);
    item.rebuilds = item.notes.empty();
    return item;
}

std::vector<std::uint32_t> WriteOrder(std::size_t count, const std::function<std::string(std::size_t)>& fileName) {
    std::vector<std::uint32_t> order;
    bool longNames = false;
    for (std::size_t i = 0; i < count && !longNames; ++i) longNames = !IsShortName(fileName(i));
    auto mayBeShortName = [&](std::size_t i) {
        if (!longNames) return false;
        std::string name = fileName(i);
        return IsShortName(name) && name.find('~') != std::string::npos;
    };
    std::vector<bool> first(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        first[i] = mayBeShortName(i);
        if (first[i]) order.push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!first[i]) order.push_back(static_cast<std::uint32_t>(i));
    }
    return order;
}

std::vector<bool> SelectEntries(const ImageHeader& header, const ExtractionPlan& plan, const std::vector<std::string>& names,
                                std::vector<std::string>& unmatched) {
    std::vector<bool> chosen(header.entries.size(), names.empty());
    if (names.empty()) return chosen;
    // The names asked for, folded, and whether each selected anything: one pass over the stored
    // names and one over the written names, whatever the count.
    std::unordered_map<std::string, bool> asked;
    for (const std::string& name : names) asked.emplace(support::FoldedName(name), false);
    auto select = [&](const std::string& name, std::size_t position) {
        auto found = asked.find(support::FoldedName(name));
        if (found == asked.end()) return;
        found->second = true;
        chosen[position] = true;
    };
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        select(vlxformat::TrimmedName(header.entries[position].name), position);
    }
    for (std::size_t index = 0; index < plan.size(); ++index) select(plan.FileName(index), plan.Position(index));
    for (const std::string& name : names) {
        if (!asked.at(support::FoldedName(name))) unmatched.push_back(name);
    }
    return chosen;
}

std::string ExtractList(const ExtractionPlan& plan) {
    std::string list;
    for (std::size_t index = 0; index < plan.size(); ++index) {
        if (!plan.Overlaps(index)) list += plan.FileName(index) + "\n";
    }
    return list;
}

bool CopyOut(ByteSource& source, std::int64_t offset, std::int64_t length, support::NewFile& file, std::string& failure) {
    std::vector<std::uint8_t> chunk(CopyChunk);
    for (std::int64_t at = 0; at < length;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(CopyChunk, length - at));
        std::span<std::uint8_t> bytes(chunk.data(), count);
        if (!source.Read(offset + at, bytes)) {
            failure = source.Failure();
            return false;
        }
        if (!file.Write(bytes)) {
            failure = file.Failure();
            return false;
        }
        at += static_cast<std::int64_t>(count);
    }
    return true;
}

}  // namespace vlxinfo
