// The Windows name rule: a created file's name loses its trailing dots and spaces.
#include "platform/names.h"

namespace platform {

std::string NameAsCreated(std::string_view name) {
    std::size_t kept = name.find_last_not_of(". ");
    return kept == std::string_view::npos ? std::string() : std::string(name.substr(0, kept + 1));
}

}  // namespace platform
