// OpenStream on POSIX: a path is its bytes.
#include "open_stream.h"

namespace apack {

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace apack
