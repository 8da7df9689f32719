// The image plan.
#include "image_plan.h"

#include "image_layout.h"

namespace vlxformat {

namespace {
constexpr char CommentMark = '/';
}

bool IsSkippedListLine(std::string_view line) { return line.empty() || line[0] == CommentMark; }

bool PlanFile(LayoutCursor& cursor, PlannedFile& file, std::int64_t fullSize) {
    std::int64_t offset = cursor.Place(fullSize);
    if (cursor.Cursor() >= ImageLimit) return false;
    file.fullSize = fullSize;
    file.dataSize = static_cast<std::uint16_t>(fullSize & 0xFFFF);
    file.dataOffset = static_cast<std::int32_t>(offset);
    return true;
}

std::vector<std::uint8_t> HeaderStartBytes(std::size_t count) {
    std::vector<std::uint8_t> header(static_cast<std::size_t>(HeaderStart));
    header.reserve(static_cast<std::size_t>(HeaderSize(static_cast<std::int64_t>(count))));
    // The directory's count is 32 bits; memory ends long before a list could outgrow it.
    PutLittleEndian(header.data() + ImageMagic.size(), static_cast<std::uint32_t>(count), 4);
    return header;
}

void AppendDirectoryRecord(std::vector<std::uint8_t>& header, const PlannedFile& file) {
    DirectoryRecord record = EncodeEntry({file.packedName, file.dataOffset, file.dataSize});
    header.insert(header.end(), record.begin(), record.end());
}

}  // namespace vlxformat
