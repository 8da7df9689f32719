// The parse against an exhaustive search over every token sequence: on small inputs the stream must be
// exactly as short, bit for bit, as the shortest one the format allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

#include "decode_both.h"
#include "decoder.h"
#include "encoder.h"
#include "exact_parser.h"
#include "format.h"
#include "packer_test_data.h"
#include "parser.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Bits of a gamma value, counted the way the format writes it: a digit and a flag per bit after the first.
std::uint32_t Gamma(std::uint32_t value) {
    std::uint32_t bits = 0;
    for (; value > 1; value >>= 1) bits += 2;
    return bits;
}

// The reference: the cheapest stream in bits over every state (position, after-match flag, last
// offset), each one searched, trying every offset, every length and every token kind. Only the best
// short or normal match from a position is kept aside, since it does not depend on the last offset.
class Exhaustive {
public:
    explicit Exhaustive(const Bytes& data)
        : data_(data), memo_(data.size() * 2 * (data.size() + 1), Unknown), matchMemo_(data.size() * 2, Unknown) {}

    // The first byte, every token and the end marker.
    std::uint64_t StreamBits() {
        if (data_.empty()) return 0;
        return 8 + Best(1, false, 0) + 3 + 8;
    }

private:
    static constexpr std::uint32_t Unknown = std::numeric_limits<std::uint32_t>::max();

    std::size_t Common(std::size_t pos, std::size_t offset) const {
        std::size_t length = 0;
        while (pos + length < data_.size() && data_[pos + length] == data_[pos + length - offset]) ++length;
        return length;
    }

    std::uint32_t Best(std::size_t pos, bool afterMatch, std::size_t rep) {
        if (pos == data_.size()) return 0;
        std::uint32_t& memo = memo_[(pos * 2 + afterMatch) * (data_.size() + 1) + rep];
        if (memo != Unknown) return memo;
        bool nibble = data_[pos] == 0;
        for (std::size_t d = 1; d <= 15 && d <= pos; ++d) nibble = nibble || data_[pos - d] == data_[pos];
        std::uint32_t best = std::min((nibble ? 7 : 9) + Best(pos + 1, false, rep), BestMatch(pos, afterMatch));
        if (!afterMatch && rep != 0) {
            std::size_t common = Common(pos, rep);
            for (std::size_t length = 2; length <= common; ++length) {
                best = std::min(best, 4 + Gamma(static_cast<std::uint32_t>(length)) + Best(pos + length, true, rep));
            }
        }
        return memo = best;
    }

    // The cheapest way on from `pos` that starts with a short or normal match.
    std::uint32_t BestMatch(std::size_t pos, bool afterMatch) {
        std::uint32_t& memo = matchMemo_[pos * 2 + afterMatch];
        if (memo != Unknown) return memo;
        std::uint32_t best = Unknown;
        for (std::size_t offset = 1; offset <= pos; ++offset) {
            std::uint32_t adjust = offset < 128 ? 2 : offset < 1280 ? 0 : offset < 32000 ? 1 : 2;
            std::uint32_t high = Gamma(static_cast<std::uint32_t>(offset >> 8) + (afterMatch ? 2 : 3));
            std::size_t common = Common(pos, offset);
            for (std::size_t length = 2; length <= common; ++length) {
                std::uint32_t tail = Best(pos + length, true, offset);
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
    std::vector<std::uint32_t> matchMemo_;
};

// At the default level and at the best, whose exact search keeps no state for a match cut short.
void ExpectShortest(const Bytes& input) {
    std::uint64_t shortest = Exhaustive(input).StreamBits();
    for (int level : {apack::DefaultLevel, apack::BestLevel}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        Bytes stream = apack::Compress(input, level);
        std::uint64_t bits = 0;
        ASSERT_EQ(apack::Encode(input, apack::Parse(input, apack::LimitsFor(input.size(), level)), &bits), stream);
        ASSERT_EQ(bits, shortest);
        ASSERT_EQ(stream.size(), (bits + 7) / 8);
        ASSERT_EQ(DecodeBoth(stream, input.size()).bytes, input);
    }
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

// Rows of "." and "$" in turn, cut to 539 bytes, rows of one width or of two widths in turn, each row
// shifted against the one before or not: offsets of one row, two rows and two bytes compete, and
// chains that reuse the last offset pay.
Bytes Checkerboard(std::size_t width, bool alternateWidth, std::size_t shift, bool walls) {
    std::string text;
    for (std::size_t row = 0; text.size() < 539; ++row) {
        std::string line;
        for (std::size_t x = 0; x < width + (alternateWidth ? row % 2 : 0); ++x) line += (x + row * shift) % 2 == 0 ? '.' : '$';
        text += walls ? "#" + line + "#\r\n" : line + "\r\n";
    }
    return FromText(text.substr(0, 539));
}

TEST(ApackParser, IsShortestOnCheckerboards) {
    for (std::size_t width = 7; width <= 11; ++width) {
        for (bool alternateWidth : {false, true}) {
            for (bool walls : {false, true}) {
                std::size_t shift = width % 2;
                SCOPED_TRACE(testing::Message() << width << (alternateWidth ? " and one more" : "") << " wide, shift "
                                                << shift << (walls ? ", walls" : ""));
                ExpectShortest(Checkerboard(width, alternateWidth, shift, walls));
            }
        }
    }
}

// A pattern of 520 to 1219 bytes over four symbols, repeated, and broken every few bytes from where two
// periods reach 1280 back: one period back (below 1280) and two back (1280 and more) copy the same, and
// right after a match the farther offset with a length of 4 costs 2 bits fewer than the nearer one.
Bytes BrokenRepeats(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::size_t period = 520 + random() % 700;
    std::size_t size = std::min<std::size_t>(2 * period + 100 + random() % 400, 4096);
    Bytes data(size);
    for (std::size_t i = 0; i < period; ++i) data[i] = static_cast<std::uint8_t>(random() % 4);
    for (std::size_t i = period; i < size; ++i) data[i] = data[i - period];
    for (std::size_t i = period + 1280 % period; i < size; i += 3 + random() % 4) {
        data[i] = static_cast<std::uint8_t>(4 + random() % 3);
    }
    return data;
}

TEST(ApackParser, IsShortestWhereAFarOffsetCopiesAsANearerOne) {
    for (std::uint32_t seed : {84u, 115u}) {
        SCOPED_TRACE(seed);
        ExpectShortest(BrokenRepeats(seed));
    }
}

TEST(ApackParser, IsShortestOnShortRandomStrings) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        unsigned symbols = 2 + seed % 3;
        Bytes input = RandomBytes(8 + seed % 120, seed, symbols);
        for (std::uint8_t& b : input) b = static_cast<std::uint8_t>("$.# "[b]);
        SCOPED_TRACE(testing::PrintToString(input));
        ExpectShortest(input);
    }
}

// Levels of the project's own generator (bench/corpus/levels.py), 700 of them.
TEST(ApackParser, IsShortestOnGeneratedLevels) {
    TempDir dir;
    RunResult made = RunProgram("/bin/sh", {"-c", "command -v python3 >/dev/null || exit 77; python3 \"$0\" --seed 1 --count 700 levels",
                                            std::string(SUITE_SOURCE_DIR) + "/bench/corpus/levels.py"},
                                dir.Path());
    // 127: no shell to run it (the Windows build's runner cannot start /bin/sh).
    if (made.status == 77 || made.status == 127) {
        GTEST_SKIP() << "python3 or a shell to run it is not here, so the level generator cannot run";
    }
    ASSERT_EQ(made.status, 0);
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "levels")) {
        SCOPED_TRACE(entry.path().filename().string());
        ExpectShortest(FromText(ReadFileBytes(entry.path().string())));
        ++count;
    }
    EXPECT_EQ(count, 700u);
}

}  // namespace

namespace {

std::uint64_t StreamBits(const Bytes& input, const std::vector<apack::Token>& tokens) {
    std::uint64_t bits = 0;
    apack::Encode(input, tokens, &bits);
    return bits;
}

std::vector<apack::Token> ExactTokens(const Bytes& input) {
    return *apack::ParseExact(input, std::numeric_limits<std::uint64_t>::max());
}

// Long copies from many offsets at once take the exact search too long; the search that takes over
// weighs every cut of every candidate and takes no match whole, so it still finds the optimum (it took
// matches of 128 bytes or more whole and missed it by up to 13 bits).
TEST(ApackParser, IsShortestOnLongCopiesFromManyOffsets) {
    for (std::uint32_t seed : {24u, 25u, 42u}) {
        SCOPED_TRACE(seed);
        Bytes input = MixedBytes(1024, seed);
        EXPECT_EQ(StreamBits(input, apack::Parse(input)), StreamBits(input, ExactTokens(input)));
    }
}

// Up to 64 KiB, in runs and short repeating patterns (zeros between tiles, rows of a map), a match is
// taken whole only from 1 KiB on: from 128 bytes on, it skipped the places where a cheaper copy would
// end, and the stream came out 20 to 40 % longer than with no match taken whole. A row each, so that
// no one test carries the cost of all.
struct PatternCase {
    std::size_t size;
    std::size_t period;
    std::uint32_t seed;
};

class RunsAndPatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(RunsAndPatterns, TakeNoShortMatchWhole) {
    const PatternCase& c = GetParam();
    Bytes input = Pattern(c.size, c.period, c.seed);
    apack::ParseLimits noneWhole = apack::LimitsForSize(input.size());
    noneWhole.longMatch = apack::MaxMatchLength;
    noneWhole.finder.niceLength = apack::MaxMatchLength;
    std::uint64_t reference = StreamBits(input, apack::Parse(input, noneWhole));
    EXPECT_LE(StreamBits(input, apack::Parse(input)), reference + reference / 16);
}

INSTANTIATE_TEST_SUITE_P(ApackBoundedParser, RunsAndPatterns,
                         testing::Values(PatternCase{40 << 10, 1, 1}, PatternCase{40 << 10, 4, 20},
                                         PatternCase{16 << 10, 8, 2}, PatternCase{16 << 10, 64, 1},
                                         PatternCase{40 << 10, 64, 2}),
                         [](const testing::TestParamInfo<PatternCase>& test) {
                             const PatternCase& c = test.param;
                             return std::to_string(c.size >> 10) + "KiB_period_" + std::to_string(c.period) +
                                    "_seed_" + std::to_string(c.seed);
                         });

// The search for larger inputs keeps one potential per last offset instead of lists of states. Given
// every candidate and every length, on inputs with no offset of 1280 or more (where its rule for letting
// offsets go is proved) it must find the exact optimum.
void ExpectExactWithEveryCandidate(const Bytes& input) {
    apack::ParseLimits limits;
    limits.blockLength = 1u << 20;
    limits.longMatch = apack::MaxMatchLength + 1;
    limits.everyLength = true;
    limits.finder.niceLength = apack::MaxMatchLength;
    limits.finder.chainDepth = 1u << 20;
    SCOPED_TRACE(testing::PrintToString(input));
    ASSERT_EQ(StreamBits(input, apack::Parse(input, limits)), StreamBits(input, ExactTokens(input)));
}

// A seed each (a pack of small levels below 1280 bytes, mixed bytes, a few symbols), so that no one
// test carries the cost of all.
class EveryCandidateBelowFarOffsets : public testing::TestWithParam<std::uint32_t> {};

TEST_P(EveryCandidateBelowFarOffsets, IsExact) {
    std::uint32_t seed = GetParam();
    Bytes pack;
    for (std::uint32_t level = 0; pack.size() < 200 + seed * 25; ++level) {
        Bytes grid = SmallGrid(seed * 100 + level);
        pack.insert(pack.end(), grid.begin(), grid.end());
    }
    pack.resize(std::min<std::size_t>(pack.size(), 1279));
    Bytes symbols = RandomBytes(50 + seed * 30, seed, 2 + seed % 3);
    for (std::uint8_t& b : symbols) b = static_cast<std::uint8_t>("$.# "[b]);
    for (const Bytes& input : {pack, MixedBytes(100 + seed * 29, seed), symbols}) ExpectExactWithEveryCandidate(input);
}

INSTANTIATE_TEST_SUITE_P(ApackBoundedParser, EveryCandidateBelowFarOffsets, testing::Range<std::uint32_t>(1, 41),
                         [](const testing::TestParamInfo<std::uint32_t>& test) {
                             return "seed_" + std::to_string(test.param);
                         });

TEST(ApackBoundedParser, WithEveryCandidateIsExactOnACheckerboard) {
    ExpectExactWithEveryCandidate(Checkerboard(17, true, 1, true));
}

// A 4 KiB pack of small levels takes the exact search too long; the search that takes over weighs every
// candidate and still finds the optimum (it used to keep 64 states per position and missed it by bits).
TEST(ApackParser, IsShortestOnA4KiBLevelPack) {
    Bytes pack;
    for (std::uint32_t level = 0; pack.size() < apack::ExhaustiveSize; ++level) {
        Bytes grid = SmallGrid(2000 + level);
        pack.insert(pack.end(), grid.begin(), grid.end());
    }
    pack.resize(apack::ExhaustiveSize);
    EXPECT_EQ(StreamBits(pack, apack::Parse(pack)), StreamBits(pack, ExactTokens(pack)));
}

// A short period with one byte of each period changed: the bounded search misses an offset of 1280 or
// more that a 3-byte match takes early and repeats take up again, and the exact search within its
// budget gives up on 4 KiB of it. The best level searches exactly without a budget. 19,992 bits is the
// optimum an independent exact search finds for seed 100107 (4096 bytes, period 3); the default level
// gives 19,999.
TEST(ApackParser, TheBestLevelIsShortestOnAPeriodWithAChangedByte) {
    Bytes pinned = PeriodChanged(100107);
    ASSERT_EQ(pinned.size(), 4096u);
    EXPECT_EQ(StreamBits(pinned, apack::Parse(pinned, apack::LimitsFor(pinned.size(), apack::BestLevel))), 19992u);
    EXPECT_EQ(StreamBits(pinned, apack::Parse(pinned)), 19999u);
    int checked = 0;
    for (std::uint32_t seed = 100100; checked < 4; ++seed) {
        Bytes input = PeriodChanged(seed);
        if (input.size() > 2048) continue;
        SCOPED_TRACE(seed);
        ++checked;
        Bytes stream = apack::Compress(input, apack::BestLevel);
        std::uint64_t bits = StreamBits(input, apack::Parse(input, apack::LimitsFor(input.size(), apack::BestLevel)));
        EXPECT_EQ(bits, Exhaustive(input).StreamBits());
        EXPECT_EQ(stream.size(), (bits + 7) / 8);
    }
}

}  // namespace

namespace {

// The best level's exact search keeps no state for a match cut shorter than its offset copies; on long
// copies from many offsets at once, where that leaves out most states, it must still find what the
// search over every state finds.
TEST(ApackParser, TheBestLevelMatchesTheSearchOverEveryState) {
    std::vector<Bytes> inputs = {Pattern(1200, 1, 3), Pattern(1500, 4, 3), MixedBytes(1500, 4)};
    for (std::uint32_t seed : {24u, 25u, 42u}) inputs.push_back(MixedBytes(1024, seed));
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(testing::PrintToString(input));
        std::vector<apack::Token> best = apack::Parse(input, apack::LimitsFor(input.size(), apack::BestLevel));
        EXPECT_EQ(StreamBits(input, best), StreamBits(input, ExactTokens(input)));
    }
}

// 4 KiB of one byte with four bytes changed took the search over every state 37 s and 4.9 GB (more than
// 128 million steps); without states for cut matches it needs a third of that many, so the best level
// gives it no budget.
TEST(ApackParser, TheBestLevelsExactSearchIsBoundedOnARunWithChangedBytes) {
    Bytes run = Pattern(apack::ExhaustiveSize, 1, 3);
    EXPECT_TRUE(apack::ParseExact(run, 64'000'000, true).has_value());
}

}  // namespace
