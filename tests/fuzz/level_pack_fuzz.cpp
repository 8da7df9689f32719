// Fuzz target: the level pack state machine over the lines of any text. Levels come in number
// order without gaps, each written level holds 1 to 18 rows without line ends or trailing spaces,
// and every row line of the pack lands in exactly one finished level.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "level_scanner.h"
#include "line_rule.h"

namespace {

class CheckingSink final : public LevelSink {
public:
    void WriteLevel(const FinishedLevel& level) override {
        Next(level.number);
        if (level.rows.empty() || level.rows.size() > MaxLevelRows) std::abort();
        for (const std::string& row : level.rows) {
            if (row.empty() || row.back() == ' ' || row.find_first_of("\r\n") != std::string::npos) std::abort();
            if (row[0] == ';' || row[0] == '\'') std::abort();
        }
        rows += level.rows.size();
    }
    void ReportTooBig(std::int64_t number) override {
        Next(number);
        tooBig = true;
    }
    std::size_t rows = 0;
    bool tooBig = false;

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
        if (!trimmed.empty() && !IsTitleLine(trimmed)) ++rowLines;
        scanner.Feed(trimmed);
    }
    scanner.EndOfPack();
    if (!sink.tooBig && sink.rows != rowLines) std::abort();
    return 0;
}
