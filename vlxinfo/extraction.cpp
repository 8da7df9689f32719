// PlanExtraction, the build list text and writing new files.
#include "extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "image_check.h"
#include "name_match.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::size_t CopyChunk = 65536;

}  // namespace

LengthToWrite WrittenLength(const DirectoryEntry& entry, const EntryLength& fitted, std::int64_t available) {
    LengthToWrite written;
    written.length = std::min(fitted.length.value_or(entry.storedSize), available - entry.offset);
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

std::vector<ExtractItem> PlanExtraction(const ImageHeader& header, const ImageLayout& layout) {
    std::vector<ExtractItem> items;
    // Folded, so names that one system takes for one file ("A" and "a", "A" and "A.") are one name.
    std::unordered_set<std::string> taken = {SystemFoldedName(ListName)};
    // The next suffix to try for each name held twice, so the search never starts again at 2.
    std::unordered_map<std::string, std::int64_t> nextSuffix;
    for (std::size_t position : layout.offsetOrder) {
        const DirectoryEntry& entry = header.entries[position];
        if (entry.offset < 0 || entry.offset > header.available) continue;
        ExtractItem& item = items.emplace_back();
        item.position = position;
        item.offset = entry.offset;
        std::string stored = vlxformat::TrimmedName(entry.name);
        SafeName safe = SafeFileName(stored);
        item.fileName = safe.fileName;
        if (safe.replaced) item.notes.push_back("its name " + ShownName(stored) + " is written as " + safe.fileName);
        if (!taken.insert(SystemFoldedName(item.fileName)).second) {
            std::string base = item.fileName;
            std::int64_t& n = nextSuffix.try_emplace(SystemFoldedName(base), 2).first->second;
            while (!taken.insert(SystemFoldedName(item.fileName = base + "~" + std::to_string(n++))).second) {
            }
            item.notes.push_back("another entry has the name " + base + ", so it is written as " + item.fileName);
        }
        if (!RebuildsAs(item.fileName, entry.name) && !safe.replaced && item.notes.empty()) {
            item.notes.push_back("a build list line " + ShownName(item.fileName) + " stores another name");
        }
        LengthToWrite length = WrittenLength(entry, layout.lengths[position], header.available);
        item.length = length.length;
        item.lengthFits = length.fits;
        if (!length.note.empty()) item.notes.push_back(length.note);
        item.rebuilds = item.notes.empty();
    }
    return items;
}

std::vector<std::size_t> WriteOrder(const std::vector<ExtractItem>& items) {
    std::vector<std::size_t> order;
    bool longNames = std::ranges::any_of(items, [](const ExtractItem& item) { return !IsShortName(item.fileName); });
    auto mayBeShortName = [&](const ExtractItem& item) {
        return longNames && IsShortName(item.fileName) && item.fileName.find('~') != std::string::npos;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (mayBeShortName(items[i])) order.push_back(i);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!mayBeShortName(items[i])) order.push_back(i);
    }
    return order;
}

std::vector<bool> SelectEntries(const ImageHeader& header, const std::vector<ExtractItem>& items,
                                const std::vector<std::string>& names, std::vector<std::string>& unmatched) {
    std::vector<bool> chosen(header.entries.size(), names.empty());
    if (names.empty()) return chosen;
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        byName[vlxformat::FoldedName(vlxformat::TrimmedName(header.entries[position].name))].push_back(position);
    }
    for (const ExtractItem& item : items) {
        std::vector<std::size_t>& positions = byName[vlxformat::FoldedName(item.fileName)];
        if (std::ranges::find(positions, item.position) == positions.end()) positions.push_back(item.position);
    }
    for (const std::string& name : names) {
        auto found = byName.find(vlxformat::FoldedName(name));
        if (found == byName.end() || found->second.empty()) {
            unmatched.push_back(name);
            continue;
        }
        for (std::size_t position : found->second) chosen[position] = true;
    }
    return chosen;
}

std::string ExtractList(const std::vector<ExtractItem>& items) {
    std::string list;
    for (const ExtractItem& item : items) list += item.fileName + "\n";
    return list;
}

bool CopyOut(ByteSource& source, std::int64_t offset, std::int64_t length, NewFile& file, std::string& failure) {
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
