// MakeLevelText.
#include "level_file.h"

#include <string_view>

namespace vlxformat {

namespace {
// Writes one level's title and rows as text with CR LF line ends, into a string the caller can use
// again for the next level.
constexpr std::string_view TitleStart = "; ";
constexpr std::string_view LineEnd = "\r\n";
}  // namespace

void MakeLevelText(const FinishedLevel& level, std::string& text) {
    text.clear();
    if (!level.title.empty()) text.append(TitleStart).append(level.title).append(LineEnd);
    for (const std::string& row : level.rows) text.append(row).append(LineEnd);
}

}  // namespace vlxformat
