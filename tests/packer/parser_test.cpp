// The parse against an exhaustive search over every token sequence: on small inputs the stream must be
// exactly as short as the shortest one the format allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "decoder.h"
#include "encoder.h"
#include "packer_test_data.h"

namespace {

// Bits of a gamma value, counted the way the format writes it: a digit and a flag per bit after the first.
std::uint32_t Gamma(std::uint32_t value) {
    std::uint32_t bits = 0;
    for (; value > 1; value >>= 1) bits += 2;
    return bits;
}

// The cheapest cost in bits of everything after the first byte, over the whole state: position,
// after-match flag and last offset, trying every offset, every length and every token kind.
class Exhaustive {
public:
    explicit Exhaustive(const Bytes& data)
        : data_(data), memo_(data.size() * 2 * (data.size() + 1), Unknown) {}

    std::size_t StreamSize() {
        if (data_.empty()) return 0;
        return 1 + (Best(1, false, 0) + 3 + 8 + 7) / 8;  // first byte, then tokens and end marker in bytes
    }

private:
    static constexpr std::uint32_t Unknown = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t Best(std::size_t pos, bool afterMatch, std::size_t rep) {
        if (pos == data_.size()) return 0;
        std::uint32_t& memo = memo_[(pos * 2 + afterMatch) * (data_.size() + 1) + rep];
        if (memo != Unknown) return memo;
        bool nibble = data_[pos] == 0;
        for (std::size_t d = 1; d <= 15 && d <= pos; ++d) nibble = nibble || data_[pos - d] == data_[pos];
        std::uint32_t best = (nibble ? 7 : 9) + Best(pos + 1, false, rep);
        for (std::size_t offset = 1; offset <= pos; ++offset) {
            std::uint32_t adjust = offset < 128 ? 2 : offset < 1280 ? 0 : offset < 32000 ? 1 : 2;
            std::uint32_t high = Gamma(static_cast<std::uint32_t>(offset >> 8) + (afterMatch ? 2 : 3));
            for (std::size_t length = 1; pos + length <= data_.size(); ++length) {
                if (data_[pos + length - 1] != data_[pos + length - 1 - offset]) break;
                if (length < 2) continue;
                std::uint32_t tail = Best(pos + length, true, offset);
                if (!afterMatch && rep == offset) best = std::min(best, 4 + Gamma(static_cast<std::uint32_t>(length)) + tail);
                if (offset < 128 && length <= 3) best = std::min(best, 11 + tail);
                if (length >= adjust + 2) {
                    best = std::min(best, 2 + high + 8 + Gamma(static_cast<std::uint32_t>(length - adjust)) + tail);
                }
            }
        }
        return memo = best;
    }

    const Bytes& data_;
    std::vector<std::uint32_t> memo_;
};

void ExpectShortest(const Bytes& input) {
    Bytes stream = apack::Compress(input);
    ASSERT_EQ(stream.size(), Exhaustive(input).StreamSize());
    ASSERT_EQ(apack::Decode(stream, input.size()).bytes, input);
}

TEST(ApackParser, IsShortestOnEveryShortStringOfFewSymbols) {
    struct Alphabet {
        const char* symbols;
        std::size_t symbolCount;
        std::size_t maxLength;
    } alphabets[] = {{"ab", 2, 11}, {"\0ab", 3, 7}};
    for (const Alphabet& alphabet : alphabets) {
        for (std::size_t length = 1; length <= alphabet.maxLength; ++length) {
            std::size_t count = 1;
            for (std::size_t i = 0; i < length; ++i) count *= alphabet.symbolCount;
            for (std::size_t code = 0; code < count; ++code) {
                Bytes input;
                for (std::size_t rest = code, i = 0; i < length; ++i, rest /= alphabet.symbolCount) {
                    input.push_back(static_cast<std::uint8_t>(alphabet.symbols[rest % alphabet.symbolCount]));
                }
                SCOPED_TRACE(testing::PrintToString(input));
                ExpectShortest(input);
            }
        }
    }
}

// Small grids drawn with few symbols and CR LF line ends, where repeats of the row stride pay.
Bytes SmallGrid(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::size_t width = 4 + random() % 6, height = 3 + random() % 5;
    const char symbols[] = "#  #$.@";
    Bytes grid;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            bool wall = y == 0 || y + 1 == height || x == 0 || x + 1 == width;
            grid.push_back(wall ? '#' : static_cast<std::uint8_t>(symbols[random() % 7]));
        }
        grid.push_back('\r');
        grid.push_back('\n');
    }
    return grid;
}

TEST(ApackParser, IsShortestOnSmallLevels) {
    ExpectShortest(FromText("#####\r\n#@$.#\r\n#####\r\n"));
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        ExpectShortest(SmallGrid(seed));
    }
}

TEST(ApackParser, IsShortestOnMixedData) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        ExpectShortest(MixedBytes(40 + seed, seed));
    }
}

}  // namespace
