// The image plan.
#include "image_plan.h"

#include "image_layout.h"

namespace vlxformat {

namespace {
// Places files one after another in an image and turns the finished plan into header bytes.
// PlanFile runs once per file on a shared cursor, so the order of the calls decides the offsets.
// HeaderBytes writes records in the order of its span, which may differ, since each record carries
// its own offset.
constexpr char CommentMark = '/';
}

bool IsSkippedListLine(std::string_view line) { return line.empty() || line[0] == CommentMark; }

bool PlanFile(LayoutCursor& cursor, PlannedFile& file, std::int64_t fullSize) {
    std::int64_t offset = cursor.Place(fullSize);
    // Tested only after placing: on false the cursor has already been given this file, while the
    // file's fields are still unset.
    if (cursor.Cursor() >= ImageLimit) return false;
    file.fullSize = fullSize;
    // Just the low 16 bits are kept, so 70000 bytes are stored as 4464.
    file.dataSize = static_cast<std::uint16_t>(fullSize & 0xFFFF);
    file.dataOffset = static_cast<std::int32_t>(offset);
    return true;
}

std::vector<std::uint8_t> HeaderBytes(std::span<const PlannedFile> files) {
    std::vector<std::uint8_t> header(static_cast<std::size_t>(HeaderSize(static_cast<std::int64_t>(files.size()))));
    // The directory's count is 32 bits; memory ends long before a list could outgrow it.
    PutLittleEndian(header.data() + ImageMagic.size(), static_cast<std::uint32_t>(files.size()), 4);
    std::size_t at = static_cast<std::size_t>(HeaderStart);
    for (const PlannedFile& file : files) {
        DirectoryRecord record = EncodeEntry({file.packedName, file.dataOffset, file.dataSize});
        std::copy(record.begin(), record.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
        at += record.size();
    }
    return header;
}

}  // namespace vlxformat
