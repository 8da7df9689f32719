// Helpers of the vlxinfo suite: images made in memory by the layout rule (an implementation of the
// test's own, so a fault in the tool's copy of the rule shows), and the tool run in-process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "test_bytes.h"

namespace vlxinfo_test {

struct ImageFile {
    std::string packedName;  // the 12 stored bytes, e.g. "A       .BIN"
    std::string bytes;
};

// An image as vlxbuild writes it from files listed in this order: directory in name order, data at
// the planned offsets, zeros elsewhere, padded to 16 KiB.
std::string MakeImage(const std::vector<ImageFile>& files);
// The planned offsets, in list order.
std::vector<std::int64_t> PlannedOffsets(const std::vector<ImageFile>& files);

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs the command line in this process, with results and errors caught as text.
ToolRun RunInProcess(const std::vector<std::string>& words);

std::vector<std::string> Lines(const std::string& text);

struct StatusCase {
    std::vector<std::string> words;
    int status;
    std::string line;  // a line of standard output, or of standard error with status 2
};
// Runs each command line in-process and expects its status and its line.
void ExpectStatusAndLine(const std::vector<StatusCase>& cases);

// A source over bytes in memory that counts the bytes read, so a reader's cost shows without a clock.
class CountingSource : public vlxformat::ByteSource {
public:
    explicit CountingSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
    explicit CountingSource(const std::string& bytes)
        : inner_({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) {}
    std::int64_t Size() const override { return inner_.Size(); }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override {
        read += static_cast<std::int64_t>(out.size());
        return inner_.Read(offset, out);
    }
    std::int64_t read = 0;

private:
    vlxformat::MemorySource inner_;
};

}  // namespace vlxinfo_test
