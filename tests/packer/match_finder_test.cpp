// The match finder against a brute-force search: the nearest offset for every length, true lengths,
// and with the chain, every earlier position that shares two bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "format.h"
#include "match_finder.h"
#include "packer_test_data.h"

namespace {

using apack::Match;
using apack::MatchFinder;
using apack::MatchFinderLimits;

std::uint32_t CommonLength(const Bytes& data, std::size_t pos, std::size_t offset) {
    std::uint32_t length = 0;
    while (pos + length < data.size() && data[pos + length] == data[pos - offset + length]) ++length;
    return length;
}

struct Input {
    const char* name;
    Bytes data;
};

std::vector<Input> Inputs() {
    return {
        {"two letters", RandomBytes(1500, 4, 2)},
        {"four letters", RandomBytes(1500, 5, 4)},
        {"mixed", MixedBytes(800, 6)},
        {"one long run", Bytes(200, 'x')},
        {"text", FromText("the cat sat on the mat; the cat ate the rat; that cat, the fat cat, sat there")},
    };
}

// For every length up to the longest (or up to the nice length, where the tree stops looking), the
// nearest reported offset is the nearest that has that length.
void ExpectNearestForEveryLength(const Bytes& data, const MatchFinderLimits& limits) {
    MatchFinder finder(data, limits);
    std::vector<Match> matches;
    for (std::uint32_t pos = 0; pos < data.size(); ++pos) {
        finder.Advance(pos, matches);
        std::vector<std::uint32_t> nearest;  // nearest[l]: the smallest offset with a match of length l
        for (std::uint32_t offset = 1; offset <= pos; ++offset) {
            std::uint32_t length = std::min(CommonLength(data, pos, offset), apack::MaxMatchLength);
            if (length >= 2 && nearest.size() <= length) nearest.resize(length + 1, 0);
            for (std::uint32_t l = 2; l <= length; ++l) {
                if (nearest[l] == 0) nearest[l] = offset;
            }
        }
        std::vector<std::uint32_t> found(nearest.size(), 0);
        for (const Match& match : matches) {
            ASSERT_LE(match.offset, pos);
            std::uint32_t real = CommonLength(data, pos, match.offset);
            ASSERT_GE(match.length, 2u);
            ASSERT_LE(match.length, real) << "position " << pos << " offset " << match.offset;
            for (std::uint32_t l = 2; l <= match.length && l < found.size(); ++l) {
                if (found[l] == 0 || match.offset < found[l]) found[l] = match.offset;
            }
        }
        if (nearest.size() > limits.niceLength + 1) {
            nearest.resize(limits.niceLength + 1);
            found.resize(limits.niceLength + 1);
        }
        ASSERT_EQ(found, nearest) << "position " << pos;
    }
}

TEST(ApackMatchFinder, ReportsTheNearestOffsetForEveryLength) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        ExpectNearestForEveryLength(input.data, MatchFinderLimits{});
        MatchFinderLimits shortNice;
        shortNice.niceLength = 6;  // the tree gives up at 6 bytes; the longest match is then extended
        ExpectNearestForEveryLength(input.data, shortNice);
        // Trees of three bytes, with the nearest of the same two bytes beside them.
        MatchFinderLimits threeBytes;
        threeBytes.keyBytes = 3;
        ExpectNearestForEveryLength(input.data, threeBytes);
        threeBytes.niceLength = 5;
        ExpectNearestForEveryLength(input.data, threeBytes);
    }
}

TEST(ApackMatchFinder, TheChainAddsEveryOtherPositionWithTheSameTwoBytes) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        const Bytes& data = input.data;
        MatchFinderLimits limits;
        limits.chainDepth = static_cast<std::uint32_t>(data.size());
        MatchFinder finder(data, limits);
        std::vector<Match> matches;
        for (std::uint32_t pos = 0; pos < data.size(); ++pos) {
            finder.Advance(pos, matches);
            std::set<std::uint32_t> expected, found;
            for (std::uint32_t offset = 1; offset <= pos; ++offset) {
                if (CommonLength(data, pos, offset) >= 2) expected.insert(offset);
            }
            for (const Match& match : matches) {
                ASSERT_TRUE(found.insert(match.offset).second) << "offset reported twice: " << match.offset;
                std::uint32_t real = CommonLength(data, pos, match.offset);
                if (real < limits.niceLength) {
                    ASSERT_EQ(match.length, real);
                } else {
                    ASSERT_GE(match.length, limits.niceLength);
                    ASSERT_LE(match.length, real);
                }
            }
            ASSERT_EQ(found, expected) << "position " << pos;
        }
    }
}

// "ab", one changed byte, "cd" and more: far back, behind many nearer "ab" with something else after
// them. The gap chains find it for every gap of 3 to 8 bytes, and only where both pairs agree.
TEST(ApackMatchFinder, TheGapChainsFindAnOffsetThatCopiesAgainAfterAFewBytes) {
    for (std::size_t gap = 3; gap <= 8; ++gap) {
        SCOPED_TRACE(gap);
        std::string tail = std::string(gap - 2, '*') + "cd";
        std::string text = "ab" + tail + "..";
        for (int i = 0; i < 40; ++i) text += "ab" + std::string(gap + 2, static_cast<char>('e' + i % 20));
        std::size_t pos = text.size();
        text += "ab" + std::string(gap - 2, '!') + "cd..";
        Bytes data(text.begin(), text.end());
        MatchFinderLimits limits;
        limits.maxDepth = 1;
        limits.gapDepth = 1;
        MatchFinder finder(data, limits);
        std::vector<Match> matches;
        std::set<std::uint32_t> found;
        for (std::uint32_t p = 0; p < data.size(); ++p) {
            finder.Advance(p, matches);
            if (p != pos) continue;
            for (const Match& match : matches) {
                found.insert(match.offset);
                EXPECT_EQ(match.length, CommonLength(data, p, match.offset));
            }
            EXPECT_TRUE(std::is_sorted(matches.begin(), matches.end(),
                                       [](const Match& a, const Match& b) { return a.offset < b.offset; }));
        }
        EXPECT_TRUE(found.contains(static_cast<std::uint32_t>(pos))) << "the first \"ab\" is missing";
        EXPECT_EQ(found.size(), 2u) << "the nearest \"ab\" from the tree, the first from the gap chain";
    }
}

TEST(ApackMatchFinder, KeepsToTheWindow) {
    Bytes data = RandomBytes(3000, 8, 3);
    MatchFinderLimits limits;
    limits.window = 100;
    limits.chainDepth = 50;
    MatchFinder finder(data, limits);
    std::vector<Match> matches;
    for (std::uint32_t pos = 0; pos < data.size(); ++pos) {
        finder.Advance(pos, matches);
        for (const Match& match : matches) ASSERT_LE(match.offset, 100u);
    }
}

// The tree lives in a ring of 2^24 positions: past it, an offset near the far end of the window is still
// found, as the node it needs has not been overwritten. The copied bytes are of values the rest never
// holds, so their trees stay small and a shallow search, quick over 16 MiB, reaches them.
TEST(ApackMatchFinder, FindsTheFarthestOffsetsPastTheRing) {
    constexpr std::uint32_t Ring = 1u << 24;
    constexpr std::uint32_t Source = 2048;
    constexpr std::uint32_t Offset = Ring - Source;
    constexpr std::uint32_t Copied = 1024;
    Bytes data = RandomBytes(Ring + 2048, 12, 128);
    Bytes high = RandomBytes(Copied, 13, 128);
    for (std::uint32_t i = 0; i < Copied; ++i) data[Source + i] = data[Ring + i] = static_cast<std::uint8_t>(high[i] | 0x80);
    MatchFinderLimits limits;
    limits.maxDepth = 2;
    MatchFinder finder(data, limits);
    std::vector<Match> matches;
    for (std::uint32_t pos = 0; pos < Ring; ++pos) finder.Skip(pos);
    for (std::uint32_t pos = Ring; pos + 1 < Ring + Copied; ++pos) {
        finder.Advance(pos, matches);
        auto far = std::find_if(matches.begin(), matches.end(), [](const Match& m) { return m.offset == Offset; });
        ASSERT_NE(far, matches.end()) << "position " << pos;
        EXPECT_EQ(far->length, CommonLength(data, pos, Offset));
    }
}

}  // namespace
