// The suite's image maker and in-process runner.
#include "vlxinfo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "command_line.h"

namespace vlxinfo_test {

// Walks the list once with a cursor that only moves forward, starting just past the directory: 8
// bytes of header and 18 for each file.
std::vector<std::int64_t> PlannedOffsets(const std::vector<ImageFile>& files) {
    std::vector<std::int64_t> offsets;
    std::int64_t cursor = 8 + 18 * static_cast<std::int64_t>(files.size());
    for (const ImageFile& file : files) {
        // Moves on even from a multiple of 16: 26 becomes 32, but 32 becomes 48. An offset is
        // therefore strictly greater than the end of whatever precedes it.
        cursor = cursor - cursor % 16 + 16;
        // Data that would cross a 16 KiB boundary starts at the next one: at 32, 16352 bytes just
        // fit, while 16353 move to 16384. The size counts modulo 65536, so 65536 bytes count as 0
        // and stay put.
        if (cursor % 16384 + static_cast<std::int64_t>(file.bytes.size() % 65536) > 16384) {
            cursor = cursor - cursor % 16384 + 16384;
        }
        offsets.push_back(cursor);
        cursor += static_cast<std::int64_t>(file.bytes.size());
    }
    return offsets;
}

std::string MakeImage(const std::vector<ImageFile>& files) {
    std::vector<std::int64_t> offsets = PlannedOffsets(files);
    // Offsets grow in list order, so the last listed file ends the image; an empty list still
    // gives one 16 KiB block.
    std::int64_t end = files.empty() ? 8 : offsets.back() + static_cast<std::int64_t>(files.back().bytes.size());
    std::string image(static_cast<std::size_t>((end + 16383) / 16384 * 16384), '\0');
    // Sorts indices rather than files, so each directory entry keeps the offset planned from its
    // list position. Equal names stay in list order.
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(files[a].packedName.begin(), files[a].packedName.end(),
                                            files[b].packedName.begin(), files[b].packedName.end(),
                                            [](char x, char y) {
                                                // Plain char may be signed, which would put bytes
                                                // from 0x80 up before ASCII.
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    });
    std::string header = std::string("MFS\0", 4) + Le32(static_cast<std::uint32_t>(files.size()));
    for (std::size_t i : order) {
        // Each packedName must be exactly 12 bytes, or the entries no longer match the 18 that
        // PlannedOffsets reserves. The size field keeps the low 16 bits: 65537 is stored as 1.
        header += files[i].packedName + Le32(static_cast<std::uint32_t>(offsets[i])) +
                  Le16(static_cast<std::uint16_t>(files[i].bytes.size()));
    }
    image.replace(0, header.size(), header);
    for (std::size_t i = 0; i < files.size(); ++i) {
        image.replace(static_cast<std::size_t>(offsets[i]), files[i].bytes.size(), files[i].bytes);
    }
    return image;
}

namespace {

// Takes ownership of a buffer that open_memstream allocated and frees it after copying; the
// explicit size keeps embedded NULs.
std::string Caught(char* buffer, std::size_t size) {
    std::string text(buffer == nullptr ? "" : std::string(buffer, size));
    std::free(buffer);
    return text;
}

}  // namespace

ToolRun RunInProcess(const std::vector<std::string>& words) {
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    ToolRun run;
    run.status = vlxinfo::RunVlxInfo(words, out, err);
    // Closing flushes the stream and settles its buffer pointer and size, so both must be closed
    // before Caught reads them.
    std::fclose(out);
    std::fclose(err);
    run.out = Caught(outText, outSize);
    run.err = Caught(errText, errSize);
    return run;
}

void ExpectStatusAndLine(const std::vector<StatusCase>& cases) {
    for (const StatusCase& row : cases) {
        SCOPED_TRACE(row.line);
        ToolRun run = RunInProcess(row.words);
        EXPECT_EQ(run.status, row.status) << run.out << run.err;
        std::vector<std::string> lines = Lines(row.status == 2 ? run.err : run.out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.line), lines.end()) << run.out << run.err;
    }
}

// A final newline adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace vlxinfo_test
