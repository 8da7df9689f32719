// Round trips through the core as properties over generated inputs: an image built then read gives
// every file back and checks clean, an image read gives its bytes back whole, a stream decompresses
// to its input, and a pack carved, merged and read gives every level file back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "test_bytes.h"
#include "vlxcore.h"

namespace {

using vlxcore::Bytes;

// A small generator of its own, so every run sees the same cases.
class Draw {
public:
    // Multiplying by a large odd constant, modulo 2^32, sets neighbouring seeds such as 1 and 2
    // far apart, so their sequences don't start out alike.
    explicit Draw(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // Gives a number from 0 to n - 1, so n must not be zero. Each call moves the state on one
    // step, so adding, dropping or reordering a draw changes every later case of that seed. The
    // low eight bits of the state are dropped because they repeat in short cycles; the lowest one
    // merely alternates.
    std::uint32_t Below(std::uint32_t n) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) % n;
    }

private:
    std::uint32_t state_;
};

// Takes three draws whichever branches it follows. The seed picks the filling, not the size: in
// the repeated case seed 27 gives a run of 'b'.
Bytes Contents(Draw& draw, unsigned seed) {
    // Sizes just below, at and just above 16, 16352 and 65536, where an error of one in rounding
    // or in a 16-bit size would show. Purely random sizes would seldom land on them.
    const std::size_t edges[] = {0, 1, 15, 16, 17, 16351, 16352, 16353, 16384, 65535, 65536, 65537};
    std::size_t size = draw.Below(3) == 0 ? edges[draw.Below(std::size(edges))] : draw.Below(30000);
    std::string bytes = draw.Below(2) == 0 ? SeededBytes(size, seed) : std::string(size, static_cast<char>('a' + seed % 26));
    return {bytes.begin(), bytes.end()};
}

// The number i keeps the lines of one list apart, as in dir\Palette3.PAL. Mixed case, a directory,
// a long stem, extra dots and a missing extension give the name packing something to change.
std::string LineFor(Draw& draw, int i) {
    const char* stems[] = {"tiles", "Palette", "LEVELS", "intro", "a", "verylongname", "x.y.z"};
    const char* extensions[] = {".chr", ".PAL", ".tsr", ".txt", "", ".text", ".b"};
    std::string line = draw.Below(3) == 0 ? "dir\\" : "";
    return line + stems[draw.Below(std::size(stems))] + std::to_string(i) + extensions[draw.Below(std::size(extensions))];
}

TEST(CoreRoundTrips, BuildThenReadGivesEveryFileBackAndChecksClean) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Draw draw(seed);
        std::vector<std::string> lines;
        std::vector<Bytes> contents;
        // From 0 to 24 files, so an empty list also has to build and read back.
        int count = static_cast<int>(draw.Below(25));
        for (int i = 0; i < count; ++i) {
            lines.push_back(LineFor(draw, i));
            contents.push_back(Contents(draw, seed * 100 + static_cast<unsigned>(i)));
        }
        std::vector<vlxcore::ListedFile> files;
        // Filled only after both vectors have stopped growing, so no reallocation can move what an
        // entry is made from.
        for (std::size_t i = 0; i < lines.size(); ++i) files.push_back({lines[i], contents[i]});
        vlxcore::Result<Bytes> built = vlxcore::BuildImage(files);
        ASSERT_TRUE(built) << built.error().message;
        EXPECT_EQ(built->size() % 16384, 0u);

        vlxcore::Result<vlxcore::Image> image = vlxcore::ReadImage(*built);
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(image->bytes, *built);
        EXPECT_EQ(image->imageLength, static_cast<std::int64_t>(built->size()));
        ASSERT_EQ(image->entries.size(), files.size());
        // Each file is an entry of its own, found by its offset: its bytes whole, its length fitted.
        std::map<std::int64_t, const vlxcore::ImageEntry*> byOffset;
        for (const vlxcore::ImageEntry& entry : image->entries) byOffset[entry.offset] = &entry;
        std::vector<const Bytes*> found;
        for (const vlxcore::ImageEntry& entry : image->entries) {
            vlxcore::ByteView data = image->Data(entry);
            // The stored size keeps just the low 16 bits: a file of 65537 bytes stores 1 and one
            // of 65536 stores 0. The full length is therefore compared separately below.
            EXPECT_EQ(entry.storedSize, data.size() & 0xFFFF);
            found.push_back(nullptr);
            // Matched by content, since entries need not follow the order of the list. Files with
            // equal contents, such as two empty ones, can stand for each other here.
            for (std::size_t i = 0; i < contents.size(); ++i) {
                if (std::ranges::equal(contents[i], data) && entry.length == static_cast<std::int64_t>(contents[i].size())) {
                    found.back() = &contents[i];
                }
            }
            EXPECT_NE(found.back(), nullptr) << entry.name;
        }
        // Clean but for names the list held twice, which the game finds only once.
        for (const vlxcore::Finding& finding : vlxcore::CheckImage(*image)) {
            EXPECT_TRUE(finding.text.ends_with("a game finds only the first")) << finding.text;
        }
    }
}

TEST(CoreRoundTrips, CompressThenDecompressGivesTheInputAtEveryLevel) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        Draw draw(seed);
        Bytes input = Contents(draw, seed);
        int level = 1 + static_cast<int>(draw.Below(9));
        SCOPED_TRACE(std::to_string(input.size()) + " bytes at level " + std::to_string(level));
        vlxcore::Result<Bytes> stream = vlxcore::Compress(input, level);
        ASSERT_TRUE(stream);
        EXPECT_LE(stream->size(), vlxcore::CompressBound(input.size()));
        // The limit is exactly the input's size, so output that just fills it must still be
        // accepted.
        vlxcore::Result<Bytes> back = vlxcore::Decompress(*stream, input.size());
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, input);
        // An empty input has no smaller limit to try, and size() - 1 would wrap round to the
        // largest size_t.
        if (!input.empty()) {
            vlxcore::Result<Bytes> short_ = vlxcore::Decompress(*stream, input.size() - 1);
            ASSERT_FALSE(short_);
            EXPECT_EQ(short_.error().code, vlxcore::ErrorCode::Limit);
        }
    }
}

TEST(CoreRoundTrips, CarveMergeAndReadGiveEveryLevelBack) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Draw draw(seed);
        std::string pack;
        int levels = 1 + static_cast<int>(draw.Below(12));
        for (int l = 0; l < levels; ++l) {
            if (draw.Below(2) == 0) pack += "; Level " + std::to_string(l) + "\r\n";
            // About one level in five draws its height from 1 to 25 rows, the others from 1 to 18,
            // so that some may land in tooBig.
            int rows = 1 + static_cast<int>(draw.Below(draw.Below(5) == 0 ? 25 : 18));
            for (int r = 0; r < rows; ++r) pack += std::string(1 + draw.Below(30), "#.$@"[draw.Below(4)]) + "\r\n";
            // The blank line ends the level; without it the next level's rows would run on from
            // this one.
            pack += "\r\n";
        }
        vlxcore::CarvedPack carved = vlxcore::CarveLevelPack({reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size()});
        // Every level written must turn up once, either carved or set aside as too big.
        EXPECT_EQ(carved.levels.size() + carved.tooBig.size(), static_cast<std::size_t>(levels));
        std::vector<vlxcore::NamedFile> files;
        for (const vlxcore::LevelFile& level : carved.levels) files.push_back({level.name, level.bytes});
        vlxcore::Result<Bytes> joined = vlxcore::MergeLevels(files, 1 + static_cast<int>(draw.Below(9)));
        ASSERT_TRUE(joined) << joined.error().message;
        vlxcore::Result<vlxcore::JoinedFile> file = vlxcore::ReadJoinedFile(*joined);
        ASSERT_TRUE(file) << file.error().message;
        EXPECT_EQ(file->bytes, *joined);
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(file->entries.size(), carved.levels.size());
        for (std::size_t i = 0; i < carved.levels.size(); ++i) {
            vlxcore::Result<vlxcore::DecodedLevel> level = vlxcore::DecodeLevel(*file, file->entries[i]);
            ASSERT_TRUE(level) << level.error().message;
            EXPECT_EQ(level->bytes, carved.levels[i].bytes);
            EXPECT_EQ(level->title, carved.levels[i].title);
            EXPECT_EQ(level->rows, carved.levels[i].rows);
            // Numbers follow the order of merging and start at 1, so entry 0 is level 1.
            EXPECT_EQ(level->number, static_cast<int>(i + 1));
        }
    }
}

}  // namespace

namespace {

// Images built and levels joined by the library, written into binaries of chance bytes at random
// places: find gives each back with its count and length, and the places around them hold none.
TEST(CoreRoundTrips, BuiltImagesInsideABinaryAreFoundWhereTheyLie) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Draw draw(seed);
        std::string pack;
        // The bound is drawn again on each pass, which gives at least one level and at most six.
        for (int l = 0; l < 1 + static_cast<int>(draw.Below(6)); ++l) pack += "; L" + std::to_string(l) + "\r\n#.$@#\r\n\r\n";
        vlxcore::CarvedPack carved = vlxcore::CarveLevelPack({reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size()});
        std::vector<vlxcore::NamedFile> levels;
        for (const vlxcore::LevelFile& level : carved.levels) levels.push_back({level.name, level.bytes});
        vlxcore::Result<Bytes> joined = vlxcore::MergeLevels(levels);
        ASSERT_TRUE(joined);
        std::vector<Bytes> contents = {Contents(draw, seed), *joined, Contents(draw, seed + 100)};
        std::vector<vlxcore::ListedFile> files = {{"A.BIN", contents[0]}, {"LEVELS.TSR", contents[1]}, {"Z.BIN", contents[2]}};
        vlxcore::Result<Bytes> image = vlxcore::BuildImage(files);
        ASSERT_TRUE(image);
        Bytes binary;
        // This bound is also redrawn on each pass, between the byte draws; the filler ends up 3000
        // to 7999 bytes long.
        for (std::uint32_t i = 0; i < 3000 + draw.Below(5000); ++i) binary.push_back(static_cast<std::uint8_t>(draw.Below(256)));
        // A decoy that must not appear among the finds. The explicit length of 12 keeps the zero
        // bytes; without it the string would end after "MFS".
        const std::string chance = std::string("MFS\0TSRL\0\0\0\0", 12);
        binary.insert(binary.end(), chance.begin(), chance.end());
        auto at = static_cast<std::int64_t>(binary.size());
        binary.insert(binary.end(), image->begin(), image->end());
        binary.insert(binary.end(), 20000, 0);
        vlxcore::Result<vlxcore::Image> read = vlxcore::ReadImage(*image);
        ASSERT_TRUE(read);
        auto levelsAt = std::ranges::find_if(read->entries, [](const vlxcore::ImageEntry& e) { return e.name == "LEVELS.TSR"; });
        // Entry offsets count from the start of the image, so the joined file lies at the image's
        // place plus its own offset: an image at 5000 with the entry at 1000 gives 6000.
        std::vector<vlxcore::FoundFile> expected = {
            {vlxcore::FoundKind::Image, at, 3, read->imageLength},
            {vlxcore::FoundKind::Joined, at + levelsAt->offset, static_cast<std::int64_t>(levels.size()),
             static_cast<std::int64_t>(joined->size())}};
        if (expected[1].offset < expected[0].offset) std::swap(expected[0], expected[1]);
        EXPECT_EQ(vlxcore::FindFiles(binary), expected);
        EXPECT_EQ(vlxcore::ClassifyPlace(binary, static_cast<std::size_t>(at)).kind, vlxcore::PlaceKind::Image);
        // Ten thousand bytes from the end is the middle of the 20000 zeros added after the image,
        // well clear of it.
        EXPECT_EQ(vlxcore::ClassifyPlace(binary, binary.size() - 10000).kind, vlxcore::PlaceKind::NoImage);
    }
}

}  // namespace
