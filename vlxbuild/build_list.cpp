// The build list and the packed names.
#include "build_list.h"

#include <utility>

#include "console.h"
#include "path_split.h"
#include "probe.h"
#include "text_file.h"

namespace {

constexpr std::string_view AddingText = "- Adding ";
constexpr std::string_view ToListText = " to list";
constexpr std::string_view NotFoundLine = "\tError: File not found";
constexpr char CommentMark = '/';
constexpr std::size_t ExtensionByte = 8;

unsigned char UpperCase(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

BuildList::~BuildList() {
    // The chain holds every entry exactly once, in list or name order.
    for (BuildEntry* entry = firstEntry; entry != nullptr;) delete std::exchange(entry, entry->nextEntry);
}

PackedName MakePackedName(std::string_view path) {
    PackedName name;
    name.fill(' ');
    PathParts parts = SplitPath(path);
    for (std::size_t i = 0; i < parts.baseName.size(); ++i) name[i] = UpperCase(parts.baseName[i]);
    for (std::size_t i = 0; i < parts.extension.size(); ++i) name[ExtensionByte + i] = UpperCase(parts.extension[i]);
    return name;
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
    ConsoleLine({AddingText, path, ToListText});
    if (cut || !ProbeFile(path)) {
        ConsoleLine({NotFoundLine});
        return;
    }
    BuildEntry& entry = AppendEntry(list);
    entry.listedPath = path;
    entry.packedName = MakePackedName(entry.listedPath);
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
