// Finding an image's entries by the name a user types: the stored name trimmed of its filling spaces,
// as list shows it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "image_reader.h"

namespace vlxinfo {

// The directory positions (0-based, in directory order) of the entries with this name byte for
// byte; when there is none, of those with the name ignoring the case of ASCII letters (vlxbuild
// stores names in upper case, and they are looked up ignoring case).
std::vector<std::size_t> FindMembers(const ImageHeader& header, std::string_view name);

}  // namespace vlxinfo
