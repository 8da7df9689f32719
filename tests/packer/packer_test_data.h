// Byte helpers and seeded test data for the packer's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// "41 42 0d" -> {0x41, 0x42, 0x0d}; spaces are ignored.
inline Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    int high = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

inline Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes RandomBytes(std::size_t size, std::uint32_t seed, unsigned alphabet = 256) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() % alphabet);
    return bytes;
}

// `period` bytes over and over, with a few bytes changed here and there: every nearby offset copies far.
inline Bytes Pattern(std::size_t size, std::size_t period, std::uint32_t seed) {
    Bytes data = RandomBytes(period, seed);
    while (data.size() < size) data.push_back(data[data.size() - period]);
    for (std::size_t i = 97; i < size; i += 1009 + seed) data[i] ^= 0x5A;
    return data;
}

// Data with something to find: literals from a small alphabet mixed with copies from
// earlier at offsets of every class, some of them repeating the last offset.
inline Bytes MixedBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    std::size_t lastOffset = 1;
    unsigned alphabet = 1 + random() % 255;
    while (bytes.size() < size) {
        unsigned choice = random() % 8;
        if (bytes.empty() || choice < 3) {
            bytes.push_back(static_cast<std::uint8_t>(random() % alphabet));
            continue;
        }
        std::size_t offset = choice == 3 ? lastOffset
                             : choice < 6 ? 1 + random() % std::min<std::size_t>(bytes.size(), 140)
                                          : 1 + random() % bytes.size();
        std::size_t length = 2 + random() % (choice == 7 ? 300 : 12);
        for (std::size_t i = 0; i < length && bytes.size() < size; ++i) bytes.push_back(bytes[bytes.size() - offset]);
        lastOffset = offset;
    }
    return bytes;
}
