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

}  // namespace vlxinfo_test
