// The plan of an image as vlxbuild makes it: the files of the build list placed by the layout rule
// in list order, then put in the directory's name order, and the header that describes them.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image_format.h"
#include "packed_name.h"

namespace vlxformat {

struct PlannedFile {
    std::string listedPath;      // the path line exactly as read
    PackedName packedName{};
    std::int32_t dataOffset = 0;
    std::uint16_t dataSize = 0;  // the file's size modulo 65536, as the directory holds it
    std::int64_t fullSize = 0;   // the whole size taken when planning; the copy takes no more
};

// A line of the build list that is passed over without a word: an empty one or one starting with "/".
bool IsSkippedListLine(std::string_view line);

// The magic's zeros and the count; AppendDirectoryRecord adds the file's record.
std::vector<std::uint8_t> HeaderStartBytes(std::size_t count);
void AppendDirectoryRecord(std::vector<std::uint8_t>& header, const PlannedFile& file);

class LayoutCursor;
// Places a file of fullSize at the cursor and fills its offset and sizes; false, with nothing set,
// when it would end at 2 GiB or beyond (nothing may be planned after it then).
bool PlanFile(LayoutCursor& cursor, PlannedFile& file, std::int64_t fullSize);

// The header as it is written first: four zero bytes in the magic's place (the magic comes last,
// so an image cut off at any point lacks it), the count, the directory in the files' order.
template <std::derived_from<PlannedFile> File>
std::vector<std::uint8_t> HeaderBytes(const std::vector<File>& files) {
    std::vector<std::uint8_t> header = HeaderStartBytes(files.size());
    for (const PlannedFile& file : files) AppendDirectoryRecord(header, file);
    return header;
}

}  // namespace vlxformat
