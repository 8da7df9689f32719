// Finding one entry of an image by the name a user types: the stored name trimmed of its filling
// spaces, as list shows it; or the name extract writes the entry under, which tells apart entries
// stored under one name ("SAME.BIN~2" is the second of two named SAME.BIN). Both ignore the case of
// letters, as names are looked up.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "extraction.h"
#include "image_reader.h"

namespace vlxinfo {

// The entries stored under name, by directory position.
std::vector<std::size_t> StoredUnder(const ImageHeader& header, std::string_view name);

// The entry extract writes under name (there is one at most), by directory position.
std::optional<std::size_t> WrittenUnder(const ExtractionPlan& plan, std::string_view name);

}  // namespace vlxinfo
