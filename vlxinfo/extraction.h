// Extracting an image: every file under its stored name, made safe, and the build list in offset
// order that gives the image back.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "byte_source.h"
#include "image_reader.h"
#include "layout_inference.h"
#include "own_files.h"
#include "stored_names.h"

namespace vlxinfo {

inline constexpr std::string_view ListName = "BUILD.LST";

struct ExtractItem {
    std::size_t position = 0;  // into the directory
    std::string fileName;
    std::int64_t offset = 0;
    std::int64_t length = 0;  // the bytes written: the fitted length, else the stored size
    bool lengthFits = true;   // the layout rule gave this length, and no other
    bool rebuilds = true;     // a build list line holding fileName gives the entry back
    std::vector<std::string> notes;  // why it does not, one reason each
};

// The bytes that extract and cat write of an entry that lies in the image: the length the layout
// rule fits, else the stored size, never past the image's end; with a note when the rule leaves the
// length open or the image ends first.
struct LengthToWrite {
    std::int64_t length = 0;
    bool fits = true;  // the layout rule gave this length, and no other
    std::string note;
};
LengthToWrite WrittenLength(const DirectoryEntry& entry, const EntryLength& fitted, std::int64_t available);

// The files in offset order (the list order the layout came from) of every entry that lies in the
// image, under safe names that are unique as every system compares them (SystemFoldedName) and never
// the build list's own: a name held before gets "~2", "~3" and so on. The plan keeps only that
// number (4 bytes an entry; the names are counted in a table of 15 bytes a name while planning) and
// makes an item when asked for, so a count that fills the image costs a small multiple of the
// image. Linear time.
class ExtractionPlan {
public:
    ExtractionPlan() = default;
    ExtractionPlan(const ImageHeader& header, const ImageLayout& layout);
    std::size_t size() const { return positions_.size(); }
    std::size_t Position(std::size_t index) const { return positions_[index]; }
    bool Overlaps(std::size_t index) const { return layout_->overlapping[positions_[index]]; }
    std::string FileName(std::size_t index) const;
    ExtractItem operator[](std::size_t index) const;

private:
    // The name the entry's bytes are written under before any "~" number: SafeFileName's.
    SafeName BaseName(std::size_t index) const;
    // The name as systems compare it (SystemFoldedName), with its "~" number when it has one.
    std::string FoldedName(std::size_t index, std::uint32_t suffix) const;

    const ImageHeader* header_ = nullptr;
    const ImageLayout* layout_ = nullptr;
    std::span<const std::uint32_t> positions_;  // the part of the offset order that lies in the image
    std::vector<std::uint32_t> suffixes_;        // 0: none
};

// The order in which the files of the names are written: when some name is no valid 8.3 name, so
// that Windows may give it a short name, every valid 8.3 name with a "~" (which may be such a short
// name) is written first, so the system chooses short names that take none of them. Otherwise their
// order. Indexes into the names.
std::vector<std::uint32_t> WriteOrder(std::size_t count, const std::function<std::string(std::size_t)>& fileName);

// Which entries (by directory position) the names select: each name, ignoring letter case, selects
// the entries stored under it and the one written under it ("SAME.BIN~2"). No names select all.
// Names that select nothing are put into unmatched. Memory: a bit an entry.
std::vector<bool> SelectEntries(const ImageHeader& header, const ExtractionPlan& plan, const std::vector<std::string>& names,
                                std::vector<std::string>& unmatched);

// The build list: one file name a line, in the plan's order, of the files written (no overlapping entry).
std::string ExtractList(const ExtractionPlan& plan);

// Copies length bytes from the source's offset into the file, in fixed-size chunks.
bool CopyOut(ByteSource& source, std::int64_t offset, std::int64_t length, support::NewFile& file, std::string& failure);

}  // namespace vlxinfo
