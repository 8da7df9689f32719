// The level pack splitter's driver: its console texts, the usage case and the pass over the pack.
#include "lvlcarve.h"

#include <string>

#include "args.h"
#include "console.h"
#include "integer_text.h"
#include "level_scanner.h"
#include "level_writer.h"
#include "line_rule.h"
#include "text_file.h"

namespace {

constexpr std::string_view BannerLine = "Tessarel Level Pack Splitter v1.0 by Norvane";
constexpr std::string_view UsageLine = "Usage: LVLCARVE <source>";
constexpr std::string_view TooBigStart = "Level ";
constexpr std::string_view TooBigEnd = " is too big";

// Each finished level goes to its file at once, before the next line of the pack is read.
class LevelFiles final : public LevelSink {
public:
    void WriteLevel(const FinishedLevel& level) override { WriteLevelFile(file_, level); }
    void ReportTooBig(std::int64_t number) override { ConsoleLine({TooBigStart, DecimalText(number), TooBigEnd}); }

private:
    TextFile file_;
};

}  // namespace

void SplitLevelPack(std::string_view source) {
    TextFile pack;
    OpenForReading(pack, source);
    LevelFiles files;
    LevelScanner scanner(files);
    std::string line;
    line.reserve(ShortTextLimit);
    while (!TextAtEnd(pack)) {
        ReadTextLine(pack, line);
        scanner.Feed(TrimTrailingSpaces(line));
    }
    scanner.EndOfPack();
    Close(pack);
}

int RunLvlCarve() {
    if (ArgCount() < 1) {
        ConsoleLine({BannerLine});
        ConsoleLine({UsageLine});
        return 1;
    }
    SplitLevelPack(ArgText(1));
    return 0;
}
