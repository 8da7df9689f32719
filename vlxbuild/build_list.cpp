// The build list: the list file read line by line, one entry per path line that names a file.
// The text file rules apply: a line ends at CR LF, CR or LF, and a Ctrl-Z ends the file. An empty
// line and a line that starts with "/" are skipped; a line cut at 255 characters names no file,
// since its start would name another one. Every other line gets its "- Adding" line on the console
// before the file is probed.
#include "build_list.h"

#include <cstdint>
#include <vector>

#include "console.h"
#include "console_texts.h"
#include "probe.h"
#include "text_file.h"

namespace vlxbuild {
using namespace support;

std::int32_t BuildList::EntryCount() const {
    // The directory's count is 32 bits; memory ends long before a list could outgrow it.
    return static_cast<std::int32_t>(entries.size());
}

BuildEntry& AppendEntry(BuildList& list) {
    // One array in list order: appending costs constant time per line, and memory grows with the
    // number of lines, never with the files' sizes. When memory runs out, the allocation ends the
    // tool with the exhausted-memory report, so an accepted line is never dropped.
    return list.entries.emplace_back();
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
    list.identity = IdentityOf(listFile);
    std::string line;
    while (!TextAtEnd(listFile)) {
        bool cut = ReadTextLine(listFile, line);
        if (!vlxformat::IsSkippedListLine(line)) AddListedFile(list, line, cut);
    }
    Close(listFile);
}

}  // namespace vlxbuild
