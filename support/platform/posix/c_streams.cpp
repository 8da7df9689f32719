// OpenStream on POSIX: a path is its bytes.
#include "platform/c_streams.h"

namespace platform {

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace platform
