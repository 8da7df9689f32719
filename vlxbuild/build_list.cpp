// The build list.
#include "build_list.h"

#include <utility>

#include "console.h"
#include "console_texts.h"
#include "probe.h"
#include "text_file.h"

namespace vlxbuild {
using namespace support;
namespace {
constexpr char CommentMark = '/';
}

BuildList::~BuildList() {
    // The chain holds every entry exactly once, in list or name order.
    for (BuildEntry* entry = firstEntry; entry != nullptr;) delete std::exchange(entry, entry->nextEntry);
}

BuildEntry& AppendEntry(BuildList& list) {
    auto* entry = new BuildEntry;
    if (list.firstEntry == nullptr) {
        list.firstEntry = entry;
    } else {
        list.lastEntry->nextEntry = entry;
    }
    list.lastEntry = entry;
    ++list.entryCount;
    return *entry;
}

void AddListedFile(BuildList& list, std::string_view path, bool cut) {
    ConsoleLine({texts::AddingStart, path, texts::AddingEnd});
    if (cut || !ProbeFile(path)) {
        ConsoleLine({texts::NotFoundLine});
        return;
    }
    BuildEntry& entry = AppendEntry(list);
    entry.listedPath = path;
    entry.packedName = vlxformat::MakePackedName(entry.listedPath);
}

void ReadBuildList(std::string_view listPath, BuildList& list) {
    TextFile listFile;
    OpenForReading(listFile, listPath);
    std::string line;
    while (!TextAtEnd(listFile)) {
        bool cut = ReadTextLine(listFile, line);
        if (!line.empty() && line[0] != CommentMark) AddListedFile(list, line, cut);
    }
    Close(listFile);
}

}  // namespace vlxbuild
