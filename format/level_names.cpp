// The level file name, CompressedName and the names a compressor cannot be given.
#include "level_names.h"

#include <algorithm>
#include <charconv>

#include "name_match.h"

namespace vlxformat {

namespace {
constexpr std::string_view PackedExtension = ".APK";
constexpr std::size_t NumberWidth = 8;
constexpr std::string_view LevelExtension = ".lev";
}  // namespace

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

std::string CompressedName(std::string_view levelName) {
    // For an 8.3 name the last dot is its only one, so this is the base name plus ".APK".
    std::string name(levelName.substr(0, levelName.rfind('.')));
    name += PackedExtension;
    return name;
}

LevelNameFault FaultOfLevelName(std::string_view levelName) {
    if (levelName.starts_with('-')) return LevelNameFault::ReadAsOption;
    if (DeviceNameLength(levelName) > 0) return LevelNameFault::DeviceName;
    return LevelNameFault::None;
}

}  // namespace vlxformat
