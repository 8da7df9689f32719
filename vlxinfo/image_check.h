// Checking an image against the format vlxbuild writes: one finding per problem.
#pragma once

#include <string>
#include <vector>

#include "byte_source.h"
#include "image_reader.h"
#include "layout_inference.h"

namespace vlxinfo {

enum class Severity { Problem, Warning };

struct Finding {
    Severity severity = Severity::Problem;
    std::string text;
    std::size_t count = 1;  // more than one for the line that counts the rest of a kind
    bool operator==(const Finding&) const = default;
};

// "entry 3 (TILES.CHR)"
std::string EntryLabel(const DirectoryEntry& entry);

// Magic, count, name order of the directory, offsets, the layout rule without overlap, zero bytes
// outside the regions, the length, and the marks of a build that was cut off. wholeInput: the
// source is the image alone, so its length is the image's. Reads the data in fixed-size chunks.
std::vector<Finding> CheckImage(ByteSource& source, bool wholeInput);

// The first byte that is not zero in [from, to), or -1; -2 when the source cannot be read.
std::int64_t FirstNonZero(ByteSource& source, std::int64_t from, std::int64_t to);

}  // namespace vlxinfo
