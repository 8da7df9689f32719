// Hostile inputs that once took memory or disk by the gigabyte: every command runs in a child whose
// address space is capped at 48 MiB plus twice its input, and ends as on any input, with a short
// report; what it writes into a directory stays within its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "encoder.h"
#include "image_layout.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

using namespace std::string_literals;

namespace {

using namespace vlxinfo_test;

constexpr long FixedBytes = 48L << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// A joined level file of count copies of the level, packed once.
std::string Joined(const std::string& level, int count) {
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    std::string entry = Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end());
    std::string joined = "TSRL";
    for (int i = 0; i < count; ++i) joined += entry;
    return joined + std::string(4, '\0');
}

// An image whose entry count fills the file: a directory of zeros, so every entry lies at 0.
void WriteFullCount(const std::string& path, std::int64_t size) {
    auto count = static_cast<std::uint32_t>((size - 8) / 18);
    WriteFileBytes(path, "MFS\0"s + Le32(count));
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
}

// An image of count entries that all point at one run of 65535 bytes: the last file's, which the
// layout rule fits.
void WriteOneRun(const std::string& path, std::uint32_t count) {
    std::int64_t offset = (vlxformat::HeaderSize(count) / 16 + 1) * 16;
    std::string image = "MFS\0"s + Le32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        image += std::string(12, 'F') + Le32(static_cast<std::uint32_t>(offset)) + Le16(65535);
    }
    image.resize(static_cast<std::size_t>(vlxformat::PaddedLength(offset + 65535)), '\0');
    WriteFileBytes(path, image);
}

std::uintmax_t BytesIn(const std::string& directory) {
    std::uintmax_t bytes = 0;
    if (!std::filesystem::exists(directory)) return 0;
    for (const auto& file : std::filesystem::directory_iterator(directory)) bytes += file.file_size();
    return bytes;
}

struct BoundCase {
    const char* what;
    // The input is "IN", a build list of one file "LIST", a directory written to "OUT".
    std::vector<std::string> words;
    int status;
    std::size_t maxLines;  // standard output stays a page (0: any length)
};

TEST(VlxInfoBounds, EveryCommandStaysWithinTwiceItsInput) {
    if (Sanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the cap allows";
    // A megabyte that packs into about 300 bytes: a title line, then line ends alone.
    const std::string title = "; " + std::string((1 << 20) - 2, '\x01');
    const std::string lineEnds((1 << 20), '\n');
    struct Input {
        const char* name;
        std::function<void(const std::string&)> write;
        std::vector<BoundCase> cases;
    };
    const std::vector<Input> inputs = {
        // More than a level file holds: malformed, not unpacked past the largest level.
        {"30 titles of a megabyte", [&](const std::string& p) { WriteFileBytes(p, Joined(title, 30)); },
         {{"table", {"levels", "IN"}, 1, 0},
          {"json", {"levels", "IN", "--json"}, 1, 0},
          {"level files", {"levels", "IN", "OUT"}, 1, 0},
          {"diff", {"diff", "IN", "IN"}, 0, 0}}},
        // The same inside images (B's entry holds one title more): diff unpacks each level within the limit.
        {"images holding 30 and 31 titles of a megabyte",
         [&](const std::string& p) {
             WriteFileBytes(p, MakeImage({{"LEVELS  .TSR", Joined(title, 30)}}));
             WriteFileBytes(p + ".B", MakeImage({{"LEVELS  .TSR", Joined(title, 31)}}));
         },
         {{"diff", {"diff", "IN", "IN.B"}, 1, 0}, {"json", {"diff", "IN", "IN.B", "--json"}, 1, 0}}},
        {"10 boards of a million rows", [&](const std::string& p) { WriteFileBytes(p, Joined(lineEnds, 10)); },
         {{"table", {"levels", "IN"}, 1, 0}, {"board", {"levels", "IN", "--show", "10"}, 2, 0}}},
        {"2,001 entries on one run of 64 KiB", [](const std::string& p) { WriteOneRun(p, 2001); },
         {{"extract", {"extract", "IN", "OUT"}, 1, 0},
          {"extract one name", {"extract", "IN", "OUT", "FFFFFFFFFFFF~7"}, 1, 0},
          {"diff", {"diff", "IN", "IN"}, 0, 0},
          {"check", {"check", "IN"}, 1, 60}}},
        {"a count that fills 16 MiB", [](const std::string& p) { WriteFullCount(p, 16L << 20); },
         {{"check", {"check", "IN"}, 1, 60},
          {"check against a list", {"check", "IN", "LIST"}, 1, 80},
          {"list json", {"list", "IN", "--json"}, 0, 0},
          {"map", {"map", "IN"}, 0, 0},
          // Every entry has the one name, so these are written under "~" numbers planned over all.
          {"extract one name", {"extract", "IN", "OUT", "____________~900000"}, 1, 0},
          {"cat one name", {"cat", "IN", "____________~900000"}, 1, 0}}},
        {"a count that fills 32 MiB", [](const std::string& p) { WriteFullCount(p, 32L << 20); },
         {{"list", {"list", "IN"}, 0, 0}}},
    };
    TempDir dir;
    dir.Write("A.BIN", "a");
    dir.Write("LIST", "A.BIN\r\n");
    for (const Input& input : inputs) {
        input.write(dir / "IN");
        RunOptions capped;
        capped.addressSpaceLimit = FixedBytes + 2 * static_cast<long>(std::filesystem::file_size(dir / "IN"));
        for (const BoundCase& row : input.cases) {
            capped.stdoutPath = row.maxLines > 0 ? dir / "out.txt" : "/dev/null";
            SCOPED_TRACE(std::string(input.name) + ": " + row.what);
            std::vector<std::string> words = row.words;
            for (std::string& word : words) {
                if (word == "IN" || word == "IN.B" || word == "LIST" || word == "OUT") word = dir / word;
            }
            std::filesystem::remove_all(dir / "OUT");
            RunResult run = RunTool("vlxinfo", words, dir.Path(), capped);
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, row.status);
            EXPECT_LE(BytesIn(dir / "OUT"), std::filesystem::file_size(dir / "IN"));
            if (row.maxLines > 0) {
                EXPECT_LE(Lines(dir.Read("out.txt")).size(), row.maxLines);
            }
        }
    }
}

// Below what an input needs, the memory the system refuses is one line and status 2, not an abort.
TEST(VlxInfoBounds, MemoryTheSystemRefusesIsOneLineAndStatusTwo) {
    if (Sanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the cap allows";
    TempDir dir;
    WriteFullCount(dir / "IN", 32L << 20);
    RunOptions capped;
    capped.addressSpaceLimit = 30L << 20;
    // Standard error is what is looked at: the shell puts it on the captured output.
    for (const char* command : {"check", "list"}) {
        SCOPED_TRACE(command);
        RunResult run = RunProgram("/bin/sh", {"-c", "exec \"$0\" \"$1\" IN 2>&1 >/dev/null", ToolPath("vlxinfo"), command},
                                   dir.Path(), capped);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "vlxinfo: IN: out of memory\n");
    }
}

}  // namespace

namespace {

// Standard input is held in memory whole, so it is read only up to the largest image there can be
// (the bound is a parameter here, to be seen passed without gigabytes).
TEST(VlxInfoBounds, StandardInputPastTheLargestImageIsRefused) {
    EXPECT_EQ(vlxinfo::StreamLimit, std::int64_t{1} << 31);
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::string bytes = SeededBytes(3 << 20, 5);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
    for (std::int64_t limit : {std::int64_t{3} << 20, (std::int64_t{3} << 20) - 1, std::int64_t{1} << 20}) {
        SCOPED_TRACE(limit);
        std::rewind(stream);
        vlxinfo::FileSource source;
        bool taken = source.Take(stream, limit);
        EXPECT_EQ(taken, limit >= static_cast<std::int64_t>(bytes.size()));
        if (taken) {
            EXPECT_EQ(source.Size(), static_cast<std::int64_t>(bytes.size()));
        } else {
            EXPECT_EQ(source.Failure(), "holds more than " + std::to_string(limit) + " bytes, more than any image can");
        }
    }
    std::fclose(stream);
}

}  // namespace
