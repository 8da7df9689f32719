// Extracting an image: every file under its stored name, made safe, and the build list in offset
// order that gives the image back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "image_reader.h"
#include "layout_inference.h"

namespace vlxinfo {

inline constexpr std::string_view ListName = "BUILD.LST";

struct ExtractItem {
    std::size_t position = 0;  // into the directory
    std::string fileName;
    std::int64_t offset = 0;
    std::int64_t length = 0;  // the bytes written: the fitted length, else the stored size
    bool lengthFits = true;   // the layout rule gave this length, and no other
    bool rebuilds = true;     // a build list line holding fileName gives the entry back
    std::vector<std::string> notes;  // why it does not, one reason each
};

// The files in offset order (the list order the layout came from), under names that are unique
// ignoring letter case and never the build list's own. Pure.
std::vector<ExtractItem> PlanExtraction(const ImageHeader& header, const ImageLayout& layout);

// The build list: one file name a line, in the items' order.
std::string ExtractList(const std::vector<ExtractItem>& items);

// Creates a new file in a directory and writes it: never through a link, never over an existing file
// unless replace is set (then the old name is removed first, a link itself and not what it names).
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    bool Create(const std::string& path, bool replace);
    bool Write(std::span<const std::uint8_t> bytes);
    bool Close();
    const std::string& Failure() const { return failure_; }

private:
    std::FILE* file_ = nullptr;
    std::string failure_;
};

// Copies length bytes from the source's offset into the file, in fixed-size chunks.
bool CopyOut(ByteSource& source, std::int64_t offset, std::int64_t length, NewFile& file, std::string& failure);

}  // namespace vlxinfo
