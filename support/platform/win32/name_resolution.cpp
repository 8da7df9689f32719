// The Windows name rules: a created file's name loses its trailing dots and spaces.
#include "platform/name_resolution.h"

namespace platform {

std::string NameAsCreated(std::string_view name) {
    std::size_t kept = name.find_last_not_of(". ");
    return kept == std::string_view::npos ? std::string() : std::string(name.substr(0, kept + 1));
}

// A link of this system (a reparse point) is seen once its target exists, by the repeated checks.
bool DanglingLinkTarget(const std::string&, std::string&) { return false; }

}  // namespace platform
