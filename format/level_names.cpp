// CompressedName.
#include "level_names.h"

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

}  // namespace vlxformat
