// The 12-byte name under which a file is known in an image, and the directory's order of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlxformat {

// Base name in bytes 0 to 7 and the extension with its dot in bytes 8 to 11, upper-case (ASCII
// letters only), filled with spaces, no terminator.
using PackedName = std::array<unsigned char, 12>;

// The packed name of a listed path: its last component, split at its last dot.
PackedName MakePackedName(std::string_view path);

// The base name and the extension with their filling spaces taken off: "TILES   .CHR" is "TILES.CHR".
std::string TrimmedName(const PackedName& name);

// The directory's order: by the bytes as unsigned values. 0 when equal, otherwise a - b of the
// first bytes that differ.
int ComparePackedNames(const PackedName& a, const PackedName& b);

}  // namespace vlxformat
