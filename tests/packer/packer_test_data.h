// Byte helpers and seeded test data for the packer's tests.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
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
    auto alphabet = static_cast<unsigned>(1 + random() % 255);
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

// The random numbers of Python's random.Random(seed) for a seed below 2^32 (its Mersenne Twister, seeded
// by its key schedule), so that inputs published as a few lines of Python are made here byte for byte.
class PythonRandom {
public:
    explicit PythonRandom(std::uint32_t seed) {
        Init(19650218u);
        std::size_t i = 1;
        for (std::size_t k = State; k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + seed;
            if (++i >= State) state_[0] = state_[State - 1], i = 1;
        }
        for (std::size_t k = State - 1; k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
            if (++i >= State) state_[0] = state_[State - 1], i = 1;
        }
        state_[0] = 0x80000000u;
    }
    // random.randrange(n) for 0 < n < 2^32.
    std::uint32_t Below(std::uint32_t n) {
        auto bits = static_cast<int>(std::bit_width(n));
        for (;;) {
            std::uint32_t r = Next() >> (32 - bits);
            if (r < n) return r;
        }
    }

private:
    static constexpr std::size_t State = 624;
    void Init(std::uint32_t seed) {
        state_[0] = seed;
        for (std::size_t i = 1; i < State; ++i) {
            state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        }
        next_ = State;
    }
    std::uint32_t Next() {
        if (next_ >= State) {
            for (std::size_t i = 0; i < State; ++i) {
                std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % State] & 0x7FFFFFFFu);
                state_[i] = state_[(i + 397) % State] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
            }
            next_ = 0;
        }
        std::uint32_t y = state_[next_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        return y ^ (y >> 18);
    }
    std::uint32_t state_[State];
    std::size_t next_ = State;
};

// A short period over and over with one byte of each period changed at random: the family on which a
// bounded search misses far offsets that a 3-byte match takes early and repeats take up again.
inline Bytes PeriodChanged(std::uint32_t seed) {
    PythonRandom random(seed);
    static constexpr std::size_t Periods[] = {2, 3, 4, 5, 6, 7, 8, 10, 13, 16, 20, 30};
    static constexpr std::size_t Sizes[] = {1500, 2048, 2600, 3072, 3600, 4096};
    std::size_t period = Periods[random.Below(12)];
    std::size_t size = Sizes[random.Below(6)];
    Bytes base(period);
    for (std::uint8_t& b : base) b = static_cast<std::uint8_t>(random.Below(256));
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = base[i % period];
    for (std::size_t k = period; k < size; k += period) {
        std::size_t at = k + random.Below(static_cast<std::uint32_t>(period));
        if (at < size) data[at] = static_cast<std::uint8_t>(random.Below(256));
    }
    return data;
}
