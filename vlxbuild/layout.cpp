// PlanLayout.
#include "layout.h"

#include "binary_file.h"
#include "console.h"
#include "console_texts.h"
#include "hex_text.h"
#include "image_layout.h"
#include "integer_text.h"
#include "same_file.h"

namespace vlxbuild {
using namespace support;
// Decides where each listed file goes in the image and reports it. PlanLayout opens the files one
// at a time in list order, records size and identity, and lets one cursor, shared by the whole
// run, place each file after the ones before it were planned. The two line builders only make the
// text it prints.
std::string OffsetLine(std::int64_t offset, std::string_view path, std::int64_t fullSize) {
    std::string line(texts::OffsetStart);
    line += vlxformat::HexLong(static_cast<std::int32_t>(offset));
    line += texts::OffsetMiddle;
    line += path;
    line += texts::SizeStart;
    line += DecimalText(fullSize);
    line += texts::SizeEnd;
    return line;
}

std::string TooLargeLine(std::string_view path) {
    std::string line(texts::TooLargeStart);
    line += path;
    line += texts::TooLargeEnd;
    return line;
}

bool PlanLayout(BuildList& list) {
    vlxformat::LayoutCursor cursor(list.EntryCount());
    for (BuildEntry& entry : list.entries) {
        BinaryFile file;
        OpenReadOnly(file, entry.listedPath);
        std::int64_t fullSize = FileSize(file);
        // Taken while the file is open; WriteImage later compares it with the file that the
        // image's name reaches.
        entry.identity = IdentityOf(file);
        Close(file);
        if (!vlxformat::PlanFile(cursor, entry, fullSize)) {
            ConsoleLine({TooLargeLine(entry.listedPath)});
            return false;
        }
        ConsoleLine({OffsetLine(entry.dataOffset, entry.listedPath, fullSize)});
    }
    return true;
}

}  // namespace vlxbuild
