// The planning of the image: every listed file placed by the format's layout rule, one offset line
// each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "build_list.h"

namespace vlxbuild {

// Exit status when the listed files do not fit below the image limit.
inline constexpr int ImageTooLargeStatus = 6;

// "- Offset <8 hex digits>h: <path> (<size> bytes)"
std::string OffsetLine(std::int64_t offset, std::string_view path, std::int64_t fullSize);
std::string TooLargeLine(std::string_view path);

// Takes every listed file's size, in list order, and sets dataSize, fullSize and dataOffset,
// printing one offset line per entry. Gives false, after printing why, when a file would end at
// 2 GiB or beyond; nothing is planned after it.
bool PlanLayout(BuildList& list);

}  // namespace vlxbuild
