// What changed between two images: the files matched by stored name (a name held twice matches in
// directory order), each added, removed, or moved, resized and with other bytes; and, when every
// file is the same, the first other byte that differs (directory order, padding, length).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "byte_access.h"
#include "image_reader.h"
#include "layout_inference.h"

namespace vlxformat {

struct ImageSide {
    ByteSource& source;
    const ImageHeader& header;
    const ImageLayout& layout;
};

struct FilePlace {
    int index = 0;            // in the directory, from 1
    std::int64_t offset = 0;
    std::int64_t length = 0;  // the fitted length (else the stored size), within the input
    bool overlaps = false;    // its bytes overlap an earlier file's (ImageLayout::overlapping): not compared
};

struct FileChange {
    std::string name;  // trimmed, as stored
    std::optional<FilePlace> a;  // none: added
    std::optional<FilePlace> b;  // none: removed
    // With both sides: the bytes the shorter length covers, compared, unless either side overlaps.
    ByteComparison bytes;
    bool Moved() const { return a && b && a->offset != b->offset; }
    bool Resized() const { return a && b && a->length != b->length; }
};

struct ImageDiffSummary {
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0;
    // When no file differs: where the inputs differ otherwise (past the shorter one when that is
    // all), or -1 when they are the same bytes.
    std::int64_t otherByte = -1;
    // Files matched on both sides whose bytes were not compared, as they overlap an earlier file's on
    // either side: what diff reads stays within the inputs' sizes.
    std::int64_t uncompared = 0;
    int unread = 0;       // 1 or 2: A or B could not be read, and the comparison stopped
    std::string failure;  // then why
};

// Calls change for every file that differs, in the order of the stored names. Time n log n in the
// entries and linear in the bytes, memory 4 bytes an entry and a chunk of each side.
ImageDiffSummary DiffImages(ImageSide a, ImageSide b, const std::function<void(const FileChange&)>& change);

}  // namespace vlxformat
