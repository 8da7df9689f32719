// Fixture helpers of the failure matrix.
#include <sys/stat.h>

#include <filesystem>

#include "matrix.h"

std::string Bytes(std::size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

void OpenToNobody(const TempDir& dir) {
    chmod(dir.Path().c_str(), 0777);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (entry.is_directory()) chmod(entry.path().c_str(), 0777);
    }
}
