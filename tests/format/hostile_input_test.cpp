// The core's readers on hostile bytes: crafted and cut images, joined files and streams come back
// as format errors (or limit errors) at the right offset, every view stays inside the input, and
// the memory a reader takes stays within a small multiple of its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "test_bytes.h"
#include "vlxcore.h"

namespace {

// The live bytes of the allocations made through operator new, and their peak while a test watches.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
constexpr std::size_t Header = 16;

}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    liveBytes += size;
    peakBytes = std::max(peakBytes, liveBytes);
    return block + Header;
}
// Out of line: inlined into a delete expression, the free of what new gave reads to the optimiser as
// a mismatched pair.
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    if (memory == nullptr) return;
    auto* block = static_cast<unsigned char*>(memory) - Header;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
// The forms that do not throw (the standard library's temporary buffers take them), through the same
// count: a sanitizer's own versions would give blocks without the size in front.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t&) noexcept { operator delete(memory); }

namespace {

using vlxcore::Bytes;
using vlxcore::ErrorCode;

Bytes AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The peak of memory taken above what was live when it started, while body runs.
template <class Body>
std::size_t PeakWhile(Body&& body) {
    std::size_t before = liveBytes;
    peakBytes = liveBytes;
    body();
    return peakBytes - before;
}

std::string Header8(std::uint32_t count, const char* magic = "MFS") { return std::string(magic, 3) + '\0' + Le32(count); }
std::string Record(const std::string& name, std::uint32_t offset, std::uint16_t size) {
    std::string padded = name + std::string(12 - name.size(), ' ');
    return padded + Le32(offset) + Le16(size);
}

struct ImageRow {
    const char* name;
    std::string bytes;
    std::int64_t faultAt;  // -1: the image reads
};

TEST(HostileImages, ComeBackAsFormatErrorsOrReadWithinTheInput) {
    const ImageRow rows[] = {
        {"empty", "", 0},
        {"three bytes", "MFS", 3},
        {"a negative count", Header8(0x80000000u), 4},
        {"a count of a hundred million and no directory", Header8(100000000u) + std::string(20, 'x'), 28},
        {"a directory cut in its second entry", Header8(2) + Record("A.DAT", 48, 5) + "B     ", 8 + 18 + 6},
        {"offsets past the end, before the start and sizes that wrap",
         Header8(3) + Record("A.DAT", 0x7FFFFFF0u, 65535) + Record("B.DAT", 0xFFFFFFF0u, 9) +
             Record("C.DAT", 64, 65535) + std::string(100, '\1'),
         -1},
        {"every entry on one run", [] {
             std::string image = Header8(500);
             for (int i = 0; i < 500; ++i) image += Record("SAME.DAT", 9008, 60000);
             return image + SeededBytes(70000, 3);
         }(), -1},
        {"a cut-off build: zero magic", std::string(4, '\0') + Le32(0) + std::string(16376, '\0'), -1},
    };
    for (const ImageRow& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes input = AsBytes(row.bytes);
        std::size_t peak = PeakWhile([&] {
            vlxcore::Result<vlxcore::Image> image = vlxcore::ReadImage(input);
            if (row.faultAt >= 0) {
                ASSERT_FALSE(image);
                EXPECT_EQ(image.error().code, ErrorCode::Format);
                EXPECT_EQ(image.error().offset, row.faultAt) << image.error().message;
                EXPECT_FALSE(image.error().message.empty());
            } else {
                ASSERT_TRUE(image) << image.error().message;
                for (const vlxcore::ImageEntry& entry : image->entries) {
                    vlxcore::ByteView data = image->Data(entry);
                    EXPECT_TRUE(data.empty() || (data.data() >= image->bytes.data() &&
                                                 data.data() + data.size() <= image->bytes.data() + image->bytes.size()));
                }
            }
            std::vector<vlxcore::Finding> findings = vlxcore::CheckImage(input);
            EXPECT_FALSE(findings.empty());
        });
        // The image's copy, its entries (a name each) and the check's fixed-size chunks.
        EXPECT_LT(peak, 16 * input.size() + (std::size_t{1} << 20));
    }
}

struct JoinedRow {
    const char* name;
    std::string bytes;
    std::int64_t faultAt;
};

TEST(HostileJoinedFiles, ComeBackAsFormatErrorsAtTheirEnd) {
    const JoinedRow rows[] = {
        {"empty", "", 0},
        {"a part of the magic", "TSR", 0},
        {"another magic", "MFS\0\0\0\0\0", 0},
        {"no end marker", "TSRL" + Le16(1) + "x", 7},
        {"an entry past the end", "TSRL" + Le16(500) + "abc", 4},
        {"a size word cut", "TSRL" + Le16(1) + "x" + "\x05", 7},
    };
    for (const JoinedRow& row : rows) {
        SCOPED_TRACE(row.name);
        vlxcore::Result<vlxcore::JoinedFile> file = vlxcore::ReadJoinedFile(AsBytes(row.bytes));
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error().code, ErrorCode::Format);
        EXPECT_EQ(file.error().offset, row.faultAt) << file.error().message;
    }
}

TEST(HostileJoinedFiles, DecodeNoLevelPastTheLimit) {
    // A stream of a few dozen bytes that unpacks to far more than a level file can hold.
    vlxcore::Result<Bytes> bomb = vlxcore::Compress(Bytes(8 * vlxcore::LevelLimit, '#'), 1);
    ASSERT_TRUE(bomb);
    ASSERT_LT(bomb->size(), 2000u);
    vlxcore::Result<Bytes> good = vlxcore::Compress(AsBytes("; T\r\n###\r\n"), 6);
    ASSERT_TRUE(good);
    const Bytes noStream = {0x55, 0x55};
    std::vector<vlxcore::ByteView> entries = {*good, *bomb, noStream};
    vlxcore::Result<Bytes> joined = vlxcore::JoinLevels(entries);
    ASSERT_TRUE(joined);
    vlxcore::Result<vlxcore::JoinedFile> file = vlxcore::ReadJoinedFile(*joined);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->entries.size(), 3u);
    vlxcore::Result<vlxcore::DecodedLevel> first = vlxcore::DecodeLevel(*file, file->entries[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "T");
    EXPECT_EQ(first->rows, 1u);
    std::size_t peak = PeakWhile([&] {
        vlxcore::Result<vlxcore::DecodedLevel> second = vlxcore::DecodeLevel(*file, file->entries[1]);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().code, ErrorCode::Format);
        EXPECT_GT(second.error().offset, file->entries[1].at);
    });
    EXPECT_LT(peak, 3 * vlxcore::LevelLimit);
    vlxcore::Result<vlxcore::DecodedLevel> third = vlxcore::DecodeLevel(*file, file->entries[2]);
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error().code, ErrorCode::Format);
}

TEST(HostileStreams, ExpandNoFurtherThanTheLimit) {
    vlxcore::Result<Bytes> stream = vlxcore::Compress(Bytes(std::size_t{1} << 24, 'z'), 1);
    ASSERT_TRUE(stream);
    ASSERT_LT(stream->size(), 20000u);
    std::size_t peak = PeakWhile([&] {
        vlxcore::Result<Bytes> out = vlxcore::Decompress(*stream, 1000);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().code, ErrorCode::Limit);
        EXPECT_GE(out.error().offset, 0);
    });
    EXPECT_LT(peak, 64u * 1024);

    struct Row {
        const char* name;
        Bytes bytes;
    } rows[] = {{"cut short", Bytes(stream->begin(), stream->begin() + 7)},
                {"bytes after the end marker", [&] {
                     Bytes longer = *vlxcore::Compress(AsBytes("abc"), 6);
                     longer.push_back(0);
                     return longer;
                 }()},
                {"noise", AsBytes(SeededBytes(300, 9))}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vlxcore::Result<Bytes> out = vlxcore::Decompress(row.bytes, 1 << 20);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().code, ErrorCode::Format);
        EXPECT_GE(out.error().offset, 0);
        EXPECT_LE(out.error().offset, static_cast<std::int64_t>(row.bytes.size()));
    }
}

}  // namespace
