// Bytes for the tests' fixtures: little-endian fields as the tools' files store them, and file
// contents made up from a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string Le16(std::uint16_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }

inline std::string Le32(std::uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// n bytes that depend on the seed, with no period: a lost, moved or repeated piece of them shows.
inline std::string SeededBytes(std::size_t n, unsigned seed = 1) {
    std::string bytes(n, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}
