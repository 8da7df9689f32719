// The POSIX name rule: a name is created as it is written.
#include "platform/names.h"

namespace platform {

std::string NameAsCreated(std::string_view name) { return std::string(name); }

}  // namespace platform
