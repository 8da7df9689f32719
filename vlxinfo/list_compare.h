// Whether an image is what vlxbuild builds from a build list now, and how each entry differs.
#pragma once

#include <vector>

#include "byte_source.h"
#include "image_check.h"
#include "image_reader.h"
#include "layout_inference.h"
#include "list_file.h"

namespace vlxinfo {

// One finding per difference: "missing file", "other size", "other bytes", "other offset", an entry
// the list does not give, and the image's length; past the first ten of a kind, one line counts the
// rest. Listed files are read in fixed-size chunks; beyond the directory, memory is 4 bytes for
// each entry of a listed name.
std::vector<Finding> CompareWithList(ByteSource& image, const ImageHeader& header, const ImageLayout& layout,
                                     const std::vector<ListedFile>& files);

}  // namespace vlxinfo
