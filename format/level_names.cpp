// CompressedName and the names a compressor cannot be given.
#include "level_names.h"

#include "platform/names.h"

namespace vlxformat {

namespace {
constexpr std::string_view PackedExtension = ".APK";
}

std::string CompressedName(std::string_view levelName) {
    // For an 8.3 name the last dot is its only one, so this is the base name plus ".APK".
    std::string name(levelName.substr(0, levelName.rfind('.')));
    name += PackedExtension;
    return name;
}

LevelNameFault FaultOfLevelName(std::string_view levelName) {
    if (levelName.starts_with('-')) return LevelNameFault::ReadAsOption;
    if (platform::DeviceNameLength(levelName) > 0) return LevelNameFault::DeviceName;
    return LevelNameFault::None;
}

}  // namespace vlxformat
