// The C API through the shared library: results, every kind of error with its code, message and
// offset, buffers too small, round trips as properties, and many threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "test_bytes.h"
#include "vlxtools.h"

namespace {

// Data only borrows the string's bytes, so the string must outlive each call or record that uses
// the pointer. Text copies, and by length, so zero bytes inside the data survive.
const std::uint8_t* Data(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::string Text(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The buffer is sized with vlx_compress_bound, and only the bytes reported in size are returned.
// The check is EXPECT because gtest's ASSERT can only leave a void function, so a failed
// compression is reported and the caller still goes on.
std::string Compressed(const std::string& input, int level = VLX_LEVEL_DEFAULT) {
    std::vector<std::uint8_t> out(vlx_compress_bound(input.size()));
    std::size_t size = 0;
    vlx_error error;
    EXPECT_EQ(vlx_compress(Data(input), input.size(), level, out.data(), out.size(), &size, &error), VLX_OK) << error.message;
    return Text(out.data(), size);
}

// Inputs of every kind the codec meets: empty, one byte, runs, text, noise, a level.
std::vector<std::string> Inputs() {
    // The last input opens with a run of 70000 equal bytes, longer than a 16-bit count can hold,
    // and then turns to noise.
    return {"", "x", std::string(5000, 'a'), SeededBytes(3000, 5), "; Title\r\n#####\r\n#@$.#\r\n#####\r\n",
            std::string(70000, '\0') + SeededBytes(100, 6)};
}

TEST(CApiCodec, CompressesAndDecompressesEveryInputAtEveryLevel) {
    for (const std::string& input : Inputs()) {
        for (int level = VLX_LEVEL_FASTEST; level <= VLX_LEVEL_BEST; ++level) {
            SCOPED_TRACE(std::to_string(input.size()) + " bytes at level " + std::to_string(level));
            std::string stream = Compressed(input, level);
            EXPECT_LE(stream.size(), vlx_compress_bound(input.size()));
            // One byte more than needed keeps data() a real pointer for the empty input. The limit
            // passed below is still input.size(), so the output has to fit exactly.
            std::vector<std::uint8_t> back(input.size() + 1);
            // No input is 99 bytes long, so a call that left size untouched would be noticed, also
            // for the empty input.
            std::size_t size = 99;
            vlx_error error;
            ASSERT_EQ(vlx_decompress(Data(stream), stream.size(), back.data(), input.size(), &size, &error), VLX_OK)
                << error.message;
            EXPECT_EQ(Text(back.data(), size), input);
            // The record gets no value here, so the call has to fill in the code on success too.
            EXPECT_EQ(error.code, VLX_OK);
        }
    }
}

TEST(CApiCodec, RefusesWithTheRightCode) {
    std::string input(4096, 'z');
    std::string stream = Compressed(input);
    std::vector<std::uint8_t> out(8192);
    std::size_t size = 0;
    vlx_error error;

    // A small stream that expands past the limit: refused without writing past it.
    EXPECT_LT(stream.size(), 64u);
    // The stream unpacks to 4096 bytes and out holds 8192, so it is the limit of 100 and not the
    // size of the vector that has to stop it.
    EXPECT_EQ(vlx_decompress(Data(stream), stream.size(), out.data(), 100, &size, &error), VLX_ERROR_LIMIT);
    EXPECT_EQ(error.code, VLX_ERROR_LIMIT);
    EXPECT_NE(std::string(error.message).find("100 bytes"), std::string::npos) << error.message;

    // A stream cut short: a format error at the offset where it ends.
    EXPECT_EQ(vlx_decompress(Data(stream), stream.size() - 1, out.data(), out.size(), &size, &error), VLX_ERROR_FORMAT);
    EXPECT_GE(error.offset, 0);
    // The cut stream has stream.size() - 1 bytes, so an error at its very end still lies one below
    // this bound.
    EXPECT_LE(error.offset, static_cast<std::int64_t>(stream.size()));
    EXPECT_STRNE(error.message, "");

    // A level outside 1..9, and a buffer too small (the size it needs is given).
    EXPECT_EQ(vlx_compress(Data(input), input.size(), 10, out.data(), out.size(), &size, &error), VLX_ERROR_ARGUMENT);
    EXPECT_EQ(vlx_compress(Data(input), input.size(), 0, out.data(), out.size(), &size, &error), VLX_ERROR_ARGUMENT);
    EXPECT_EQ(vlx_compress(Data(input), input.size(), 6, out.data(), 3, &size, &error), VLX_ERROR_BUFFER);
    // stream was made at VLX_LEVEL_DEFAULT and this call asks for level 6, so the line holds only
    // while both give the same size.
    EXPECT_EQ(size, stream.size());
    // A null input is refused here together with a length of 5.
    EXPECT_EQ(vlx_compress(nullptr, 5, 6, out.data(), out.size(), &size, &error), VLX_ERROR_ARGUMENT);
    // A NULL error record is allowed: the status alone tells.
    EXPECT_EQ(vlx_compress(Data(input), input.size(), 6, out.data(), 3, &size, nullptr), VLX_ERROR_BUFFER);
}

TEST(CApiImage, BuildsAndRefusesLinesVlxbuildWouldNotTakeAsFiles) {
    // A bank is 16384 bytes. Placed from 16384, the 20000 bytes end at 36384 and the five bytes at
    // 36389, inside the third bank, so padding brings the image to 49152.
    std::string a = SeededBytes(20000, 1);
    std::string b = "short";
    vlx_file files[] = {{"art\\Tiles.chr", Data(a), a.size()}, {"B.TXT", Data(b), b.size()}};
    vlx_bytes image;
    vlx_error error;
    ASSERT_EQ(vlx_image_build(files, 2, &image, &error), VLX_OK) << error.message;
    // The 20000 bytes would run past the first bank, so they start the second; the five bytes follow
    // them in the third, which is padded whole.
    EXPECT_EQ(image.size, 3u * 16384);
    // The length is given because a string made from the literal alone would stop before its zero
    // byte.
    EXPECT_EQ(Text(image.data, 4), std::string("MFS\0", 4));
    // The name fills 12 bytes: the stem padded with spaces to eight, the dot, and the extension.
    // The entry at offset 8 belongs to the file passed second.
    EXPECT_EQ(Text(image.data + 8, 12), "B       .TXT");
    vlx_bytes_free(&image);
    EXPECT_EQ(image.data, nullptr);

    // Each row is a name that could not stand as one file line of a build list. image.data is null
    // after the free above, and every refused call must leave it so.
    struct Refused {
        const char* line;
        int status;
    } rows[] = {{"", VLX_ERROR_ARGUMENT}, {"/comment", VLX_ERROR_ARGUMENT}, {"two\r\nlines", VLX_ERROR_ARGUMENT}};
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.line);
        vlx_file file = {row.line, Data(b), b.size()};
        EXPECT_EQ(vlx_image_build(&file, 1, &image, &error), row.status);
        EXPECT_EQ(image.data, nullptr);
    }
    std::string longLine(256, 'n');
    vlx_file longFile = {longLine.c_str(), Data(b), b.size()};
    EXPECT_EQ(vlx_image_build(&longFile, 1, &image, &error), VLX_ERROR_ARGUMENT);
    EXPECT_EQ(vlx_image_build_list("no such list.lst", nullptr, &image, nullptr, &error), VLX_ERROR_FILE);
}

TEST(CApiLevels, CarvesJoinsAndRefusesWhatLvlmergeRefuses) {
    std::string pack = "; One\r\n##\r\n\r\n";
    // Nineteen rows make the second level too big. It is left out of the carved levels but keeps
    // its number, so the next one, at index 1, is number 3.
    for (int i = 0; i < 19; ++i) pack += "#\r\n";
    pack += "\r\n'Three'\r\n###\r\n";
    vlx_levels* levels = nullptr;
    vlx_error error;
    ASSERT_EQ(vlx_levels_carve(Data(pack), pack.size(), &levels, &error), VLX_OK);
    ASSERT_EQ(vlx_levels_count(levels), 2u);
    vlx_level level;
    ASSERT_EQ(vlx_levels_at(levels, 1, &level, &error), VLX_OK);
    EXPECT_EQ(level.number, 3);
    EXPECT_STREQ(level.name, "00000003.lev");
    EXPECT_STREQ(level.title, "Three");
    EXPECT_EQ(Text(level.data, level.size), "; Three\r\n###\r\n");
    EXPECT_EQ(vlx_levels_too_big_count(levels), 1u);
    // The entry is the level's number, not an index; past the end the answer is -1.
    EXPECT_EQ(vlx_levels_too_big_at(levels, 0), 2);
    EXPECT_EQ(vlx_levels_too_big_at(levels, 1), -1);
    EXPECT_EQ(vlx_levels_at(levels, 2, &level, &error), VLX_ERROR_ARGUMENT);
    vlx_levels_free(levels);

    // 65536 is one more than the two-byte length in front of each joined entry can hold.
    std::string big(65536, 'x');
    std::string small = "abc";
    vlx_span spans[] = {{Data(small), small.size()}, {Data(big), big.size()}};
    vlx_bytes joined;
    EXPECT_EQ(vlx_levels_join(spans, 1, &joined, &error), VLX_OK);
    // Four bytes of signature, the length 3 with its low byte first, the three data bytes and four
    // closing zeros make 13.
    EXPECT_EQ(Text(joined.data, joined.size), std::string("TSRL\3\0abc\0\0\0\0", 13));
    vlx_bytes_free(&joined);
    EXPECT_EQ(vlx_levels_join(spans, 2, &joined, &error), VLX_ERROR_TOO_LARGE);
    EXPECT_NE(std::string(error.message).find("65536 bytes"), std::string::npos) << error.message;

    // The first two pairs share a stem once case is ignored. In the last two the stems differ, and
    // the leading dot or the directory part is what sets the first name apart.
    struct Names {
        const char* first;
        const char* second;
    } clashes[] = {{"A.LEV", "a.lev"}, {"A.LEV", "A.TXT"}, {".HIDDEN.LEV", "B.LEV"}, {"dir/A.LEV", "B.LEV"}};
    for (const Names& row : clashes) {
        SCOPED_TRACE(std::string(row.first) + " " + row.second);
        vlx_file files[] = {{row.first, Data(small), small.size()}, {row.second, Data(small), small.size()}};
        EXPECT_EQ(vlx_levels_merge(files, 2, 6, &joined, &error), VLX_ERROR_ARGUMENT);
        EXPECT_EQ(joined.data, nullptr);
    }
}

TEST(CApiLevels, ReadJoinedFilesAndDecodeTheirLevels) {
    std::string level = "; Yard\r\n####\r\n#@.#\r\n####\r\n";
    std::string stream = Compressed(level);
    // A stream of a few bytes that unpacks past the longest level file, and one that is no stream.
    std::string bomb = Compressed(std::string(20000, '#'), 9);
    std::string noise = "\x55\x55\x55";
    vlx_span spans[] = {{Data(stream), stream.size()}, {Data(bomb), bomb.size()}, {Data(noise), noise.size()}};
    vlx_bytes joined;
    vlx_error error;
    // Joining does not ask whether an entry unpacks, so all three go in. Reading accepts them as
    // well, and the bad ones fail only when their level is decoded.
    ASSERT_EQ(vlx_levels_join(spans, 3, &joined, &error), VLX_OK);
    vlx_joined* file = nullptr;
    ASSERT_EQ(vlx_joined_read(joined.data, joined.size, &file, &error), VLX_OK);
    ASSERT_EQ(vlx_joined_count(file), 3u);
    vlx_joined_entry entry;
    ASSERT_EQ(vlx_joined_entry_at(file, 1, &entry, &error), VLX_OK);
    // The offset is that of the entry's length field: the signature's 4 bytes, then the first
    // entry's 2 length bytes and its stream.
    EXPECT_EQ(entry.at, static_cast<std::int64_t>(4 + 2 + stream.size()));
    EXPECT_EQ(Text(entry.data, entry.size), bomb);

    vlx_levels* one = nullptr;
    ASSERT_EQ(vlx_joined_level_at(file, 0, &one, &error), VLX_OK);
    vlx_level decoded;
    ASSERT_EQ(vlx_levels_at(one, 0, &decoded, &error), VLX_OK);
    // The number is the index plus one. The name is empty, and the title line is not counted among
    // the rows.
    EXPECT_EQ(decoded.number, 1);
    EXPECT_STREQ(decoded.name, "");
    EXPECT_STREQ(decoded.title, "Yard");
    EXPECT_EQ(decoded.rows, 3u);
    EXPECT_EQ(Text(decoded.data, decoded.size), level);
    vlx_levels_free(one);
    for (size_t index : {1u, 2u}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(vlx_joined_level_at(file, index, &one, &error), VLX_ERROR_FORMAT);
        // After the free above, one still holds the old address, so the failing call itself must
        // set it to null.
        EXPECT_EQ(one, nullptr);
        // The noise entry has only three bytes, so an offset above 4 must count from the start of
        // the joined file, not of the entry.
        EXPECT_GT(error.offset, 4);
    }
    // One bad entry fails the whole call, although the first entry decodes.
    EXPECT_EQ(vlx_joined_levels(file, &one, &error), VLX_ERROR_FORMAT);
    EXPECT_EQ(vlx_joined_level_at(file, 3, &one, &error), VLX_ERROR_ARGUMENT);
    vlx_joined_free(file);

    // Cut off before the end marker: a format error where the file ends.
    EXPECT_EQ(vlx_joined_read(joined.data, joined.size - 1, &file, &error), VLX_ERROR_FORMAT);
    EXPECT_EQ(file, nullptr);
    vlx_bytes_free(&joined);
}

// No state is shared: threads compressing and building at once get what one thread gets.
TEST(CApiThreads, GiveEveryThreadTheSameBytes) {
    std::string input = SeededBytes(20000, 3) + std::string(20000, 'q');
    std::string expected = Compressed(input, 9);
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector keeps its size, so no lock is needed.
    // The counts are read after the joins.
    std::vector<int> same(8, 0);
    for (std::size_t t = 0; t < same.size(); ++t) {
        // t is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                std::vector<std::uint8_t> out(vlx_compress_bound(input.size()));
                std::size_t size = 0;
                vlx_error error;
                if (vlx_compress(Data(input), input.size(), 9, out.data(), out.size(), &size, &error) == VLX_OK &&
                    Text(out.data(), size) == expected) {
                    ++same[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int count : same) EXPECT_EQ(count, 3);
}

// Build lists in directories of their own, read in many threads at once: names are matched ignoring
// case in each, and every thread gets its own image and its own missing lines.
TEST(CApiThreads, BuildFromListsInDirectoriesOfTheirOwn) {
    constexpr std::size_t Count = 6;
    // The vector moves only the pointers as it grows, so each TempDir stays where it was made.
    std::vector<std::unique_ptr<TempDir>> dirs;
    for (std::size_t i = 0; i < Count; ++i) {
        auto& dir = *dirs.emplace_back(std::make_unique<TempDir>());
        // The sizes run from 1000 to 26000 bytes with a different seed each, so one thread's image
        // cannot pass for another's. The last two, 21000 and 26000, are longer than a bank.
        dir.Write("Tiles.CHR", SeededBytes(1000 + i * 5000, static_cast<unsigned>(i)));
        // The list spells the tile file in other case than the disk does, and the list itself is
        // opened below as build.lst.
        dir.Write("BUILD.LST", "TILES.CHR\r\nGONE" + std::to_string(i) + ".DAT\r\n");
    }
    std::vector<std::string> images(Count);
    std::vector<std::string> missing(Count);
    std::vector<int> statuses(Count, -1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < Count; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                vlx_bytes image;
                vlx_bytes notFound;
                vlx_error error;
                statuses[i] = vlx_image_build_list("build.lst", dirs[i]->Path().c_str(), &image, &notFound, &error);
                // A failed round ends the thread and leaves its status for the check after the
                // joins. Otherwise the image and missing lines of the last round are the ones
                // compared.
                if (statuses[i] != VLX_OK) return;
                images[i] = Text(image.data, image.size);
                missing[i] = Text(notFound.data, notFound.size);
                vlx_bytes_free(&image);
                vlx_bytes_free(&notFound);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(statuses[i], VLX_OK);
        // The missing line comes back ending in LF alone, though the list ends its lines with CR
        // LF.
        EXPECT_EQ(missing[i], "GONE" + std::to_string(i) + ".DAT\n");
        std::string tiles = SeededBytes(1000 + i * 5000, static_cast<unsigned>(i));
        // The expected image is built from the tile file alone, so the missing name must leave no
        // trace in the list's image.
        vlx_file file = {"TILES.CHR", Data(tiles), tiles.size()};
        vlx_bytes alone;
        ASSERT_EQ(vlx_image_build(&file, 1, &alone, nullptr), VLX_OK);
        // EXPECT_TRUE keeps a mismatch from printing both binary images.
        EXPECT_TRUE(Text(alone.data, alone.size) == images[i]);
        vlx_bytes_free(&alone);
    }
}

TEST(CApiTexts, NameEveryStatus) {
    EXPECT_STREQ(vlx_status_text(VLX_ERROR_FORMAT), "format error");
    // A number that is no status still gets a text, so callers can print the result directly.
    EXPECT_STREQ(vlx_status_text(12345), "unknown status");
    EXPECT_STREQ(vlx_version(), VLXTOOLS_TEST_VERSION);
}

}  // namespace
