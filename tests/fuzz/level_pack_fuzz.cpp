// Fuzz target: the level pack state machine over the lines of any text. Levels come in number
// order without gaps, each written level holds 1 to 18 rows without line ends or trailing spaces,
// and every row line of the pack lands in exactly one finished level: a written level holds the
// row lines read since the level before it, a level reported too big has more than 18 of them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "level_scanner.h"
#include "line_rule.h"


using namespace vlxformat;

namespace {

class CheckingSink final : public LevelSink {
public:
    void WriteLevel(const FinishedLevel& level) override {
        Next(level.number);
        if (level.rows.empty() || level.rows.size() > MaxLevelRows) std::abort();
        if (level.rows.size() != pendingRows.size()) std::abort();
        for (std::size_t i = 0; i < level.rows.size(); ++i) {
            const std::string& row = level.rows[i];
            if (row.empty() || row.back() == ' ' || row.find_first_of("\r\n") != std::string::npos) std::abort();
            if (row[0] == ';' || row[0] == '\'') std::abort();
            if (row != pendingRows[i]) std::abort();
        }
        rows += level.rows.size();
        pendingRows.clear();
    }
    void ReportTooBig(std::int64_t number) override {
        Next(number);
        if (pendingRows.size() <= MaxLevelRows) std::abort();
        rows += pendingRows.size();
        pendingRows.clear();
    }
    // The row lines fed since the last finished level, as a level would store them.
    std::vector<std::string> pendingRows;
    std::size_t rows = 0;

private:
    void Next(std::int64_t number) {
        if (number != ++last) std::abort();
    }
    std::int64_t last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpanSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckingSink sink;
    LevelScanner scanner(sink);
    std::string line;
    std::size_t rowLines = 0;
    while (!AtTextEnd(source)) {
        ReadLineFrom(source, line);
        std::string_view trimmed = TrimTrailingSpaces(line);
        // An empty line or a title finishes the level before it, so the row it may be is counted
        // only after it is fed.
        scanner.Feed(trimmed);
        if (!trimmed.empty() && !IsTitleLine(trimmed)) {
            ++rowLines;
            sink.pendingRows.emplace_back(trimmed.substr(0, ShortTextLimit));
        }
    }
    scanner.EndOfPack();
    if (!sink.pendingRows.empty() || sink.rows != rowLines) std::abort();
    return 0;
}
