// Extracting an image: every file under its stored name, made safe, and the build list in offset
// order that gives the image back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "image_reader.h"
#include "layout_inference.h"
#include "output_file.h"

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

// The files in offset order (the list order the layout came from), under safe names that are unique
// as every system compares them (SystemFoldedName) and never the build list's own. Pure; linear time.
std::vector<ExtractItem> PlanExtraction(const ImageHeader& header, const ImageLayout& layout);

// The order in which the files are written: when some name is no valid 8.3 name, so that Windows
// may give it a short name, every valid 8.3 name with a "~" (which may be such a short name) is
// written first, so the system chooses short names that take none of them. Otherwise the items'
// order. Indexes into items.
std::vector<std::size_t> WriteOrder(const std::vector<ExtractItem>& items);

// Which entries (by directory position) the names select: each name, ignoring letter case, selects
// the entries stored under it and the one written under it ("SAME.BIN~2"). No names select all.
// Names that select nothing are put into unmatched.
std::vector<bool> SelectEntries(const ImageHeader& header, const std::vector<ExtractItem>& items,
                                const std::vector<std::string>& names, std::vector<std::string>& unmatched);

// The build list: one file name a line, in the items' order.
std::string ExtractList(const std::vector<ExtractItem>& items);

// Copies length bytes from the source's offset into the file, in fixed-size chunks.
bool CopyOut(ByteSource& source, std::int64_t offset, std::int64_t length, NewFile& file, std::string& failure);

}  // namespace vlxinfo
