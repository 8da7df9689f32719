// Writing one level file.
#include "level_writer.h"

#include <algorithm>
#include <charconv>

namespace lvlcarve {

namespace {

constexpr std::size_t NumberWidth = 8;
constexpr std::string_view LevelExtension = ".lev";
constexpr std::string_view TitleStart = "; ";
constexpr std::string_view LineEnd = "\r\n";

}  // namespace

// Number 42 has two digits, so six zeros go before it and the name is "00000042.lev", size 12.
// Nine digits or more get no filling. A 64-bit number takes at most 20 characters, so the
// conversion cannot run out of room and the name fits its 32 bytes.
LevelFileName MakeLevelFileName(std::int64_t number) {
    LevelFileName name;
    std::array<char, 24> digits{};
    auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    (void)error;
    auto count = static_cast<std::size_t>(end - digits.data());
    std::size_t fill = count < NumberWidth ? NumberWidth - count : 0;
    std::fill_n(name.text.data(), fill, '0');
    std::copy_n(digits.data(), count, name.text.data() + fill);
    std::copy(LevelExtension.begin(), LevelExtension.end(), name.text.data() + fill + count);
    name.size = fill + count + LevelExtension.size();
    return name;
}

bool LevelWriter::Write(std::string_view name, const FinishedLevel& level, const std::optional<FileIdentity>& pack) {
    // Clearing keeps the reserved capacity for the next level.
    text_.clear();
    if (!level.title.empty()) text_.append(TitleStart).append(level.title).append(LineEnd);
    for (const std::string& row : level.rows) text_.append(row).append(LineEnd);
    // The text is complete before the file is created, so a single WriteWhole call carries it all.
    if (!CreateForWritingUnless(file_, name, pack)) return false;
    WriteWhole(file_, text_);
    Close(file_);
    return true;
}

}  // namespace lvlcarve
