// Fuzz target: a build list taken apart as the image builder does it, without files: the line
// rule, the packed names, the layout over sizes drawn from the input, and the name sort.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "build_list.h"
#include "image_layout.h"
#include "layout.h"
#include "line_rule.h"
#include "name_order.h"


using namespace vlxbuild;
using namespace vlxformat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SpanSource source(bytes);
    BuildList list;
    std::string line;
    while (!AtTextEnd(source)) {
        ReadLineFrom(source, line);
        if (line.empty() || line[0] == '/') continue;
        BuildEntry& entry = AppendEntry(list);
        entry.listedPath = line;
        entry.packedName = MakePackedName(line);
        for (unsigned char c : entry.packedName) {
            if (c >= 'a' && c <= 'z') std::abort();
        }
    }
    LayoutCursor cursor(list.EntryCount());
    std::int64_t previousEnd = HeaderSize(list.EntryCount());
    for (BuildEntry& entry : list.entries) {
        std::int64_t fullSize = static_cast<std::int64_t>(entry.listedPath.size()) * 997;
        std::int64_t offset = cursor.Place(fullSize);
        std::int64_t dataSize = fullSize & 0xFFFF;
        bool inOneBank = dataSize == 0 || offset / BankSize == (offset + dataSize - 1) / BankSize;
        bool atBankStart = offset % BankSize == 0;
        if (offset % AlignStep != 0 || offset <= previousEnd) std::abort();
        if (dataSize <= BankSize ? !inOneBank : !atBankStart) std::abort();
        previousEnd = offset + fullSize;
        entry.dataOffset = static_cast<std::int32_t>(offset);
    }
    SortByName(list.entries);
    // Name order, and list order among equal names: offsets grow along the list.
    for (std::size_t i = 1; i < list.entries.size(); ++i) {
        const BuildEntry& before = list.entries[i - 1];
        const BuildEntry& after = list.entries[i];
        int order = ComparePackedNames(before.packedName, after.packedName);
        if (order > 0 || (order == 0 && before.dataOffset >= after.dataOffset)) std::abort();
    }
    return 0;
}
