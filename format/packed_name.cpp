// MakePackedName and the name order.
#include "packed_name.h"

#include <algorithm>
#include <string>

#include "path_split.h"

namespace vlxformat {
namespace {

// A path goes through SplitPath, and its base name and extension are laid in upper case into a
// 12-byte array, the extension from byte 8. TrimmedName takes the filling off again, while
// ComparePackedNames compares it along with the rest.
constexpr std::size_t ExtensionByte = 8;

unsigned char UpperCase(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

PackedName MakePackedName(std::string_view path) {
    PackedName name;
    // Short parts leave this filling in place: "a.c" becomes "A", seven spaces, ".C" and two
    // spaces.
    name.fill(' ');
    PathParts parts = SplitPath(path);
    // The split keeps at most 8 and 4 characters; the bounds say so where the bytes are placed.
    std::size_t baseBytes = std::min(parts.baseName.size(), ExtensionByte);
    std::size_t extensionBytes = std::min(parts.extension.size(), name.size() - ExtensionByte);
    for (std::size_t i = 0; i < baseBytes; ++i) name[i] = UpperCase(parts.baseName[i]);
    for (std::size_t i = 0; i < extensionBytes; ++i) name[ExtensionByte + i] = UpperCase(parts.extension[i]);
    return name;
}

std::string TrimmedName(const PackedName& name) {
    std::string_view bytes(reinterpret_cast<const char*>(name.data()), name.size());
    // For a part of spaces alone the search gives npos, and adding 1 wraps to 0, so the part comes
    // out empty.
    auto trimmed = [](std::string_view part) { return std::string(part.substr(0, part.find_last_not_of(' ') + 1)); };
    return trimmed(bytes.substr(0, ExtensionByte)) + trimmed(bytes.substr(ExtensionByte));
}

int ComparePackedNames(const PackedName& a, const PackedName& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return int{a[i]} - int{b[i]};
    }
    return 0;
}

}  // namespace vlxformat
