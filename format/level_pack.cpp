// AppendPackLevel: the level's lines, proved by carving them again.
#include "level_pack.h"

#include "level_file.h"
#include "level_scanner.h"
#include "line_rule.h"

namespace vlxformat {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// Carves the lines of one level and keeps what the single level file it gives would hold.
class OneLevel final : public LevelSink {
public:
    void WriteLevel(const FinishedLevel& level) override {
        ++levels;
        MakeLevelText(level, text);
    }
    void ReportTooBig(std::int64_t) override { ++levels; tooBig = true; }
    int levels = 0;
    bool tooBig = false;
    std::string text;
};

// The lines of a level file as they stand: a first line "; " gives the title, every other line is a
// row. Whatever does not come back as these bytes is caught by carving the lines again.
void AppendLines(std::string_view level, std::string& pack) {
    bool first = true;
    while (!level.empty()) {
        std::size_t end = level.find(LineEnd);
        std::string_view line = level.substr(0, end);
        level.remove_prefix(end == std::string_view::npos ? level.size() : end + LineEnd.size());
        // The title line keeps its "; " when it fits the line rule; a title of 254 characters came
        // from a line without the space.
        if (first && line.starts_with("; ") && line.size() > ShortTextLimit) {
            pack.push_back(';');
            line.remove_prefix(2);
        }
        first = false;
        pack.append(line).append(LineEnd);
    }
}

}  // namespace

bool AppendPackLevel(std::string_view levelFile, std::string& pack, std::string& reason) {
    if (levelFile.empty()) {
        reason = "it is empty, and lvlcarve writes no level without rows";
        return false;
    }
    std::size_t start = pack.size();
    if (start != 0) pack.append(LineEnd);
    std::size_t linesAt = pack.size();
    AppendLines(levelFile, pack);

    OneLevel carved;
    LevelScanner scanner(carved);
    SpanSource source(std::string_view(pack).substr(linesAt));
    std::string line;
    while (!AtTextEnd(source)) {
        ReadLineFrom(source, line);
        scanner.Feed(TrimTrailingSpaces(line));
    }
    scanner.EndOfPack();
    if (carved.levels == 1 && !carved.tooBig && carved.text == levelFile) return true;
    pack.resize(start);
    reason = carved.tooBig ? "it has more than 18 rows, more than lvlcarve carves into a level"
                           : "lvlcarve writes no level file of these bytes, so no level pack gives them back";
    return false;
}

}  // namespace vlxformat
