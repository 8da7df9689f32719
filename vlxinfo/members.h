// Finding one entry of an image by the name a user types, as extract names its files: the name a
// file is written under picks that entry (so "SAME.BIN~2" picks the second of two entries named
// SAME.BIN); else the stored name trimmed of its filling spaces, as list shows it. Both ignore the
// case of letters, as names are looked up.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "extraction.h"
#include "image_reader.h"

namespace vlxinfo {

struct MemberMatch {
    std::optional<std::size_t> position;  // the entry picked, by directory position
    // The other entries stored under the name, or with no pick all of them, by directory position.
    std::vector<std::size_t> others;
};

// items: PlanExtraction's for the image.
MemberMatch FindMember(const ImageHeader& header, const std::vector<ExtractItem>& items, std::string_view name);

}  // namespace vlxinfo
