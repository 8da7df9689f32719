// The level pack splitter's driver: its console texts, the usage case and the pass over the pack.
#include "lvlcarve.h"

#include <optional>
#include <string>

#include "args.h"
#include "console.h"
#include "integer_text.h"
#include "level_scanner.h"
#include "level_writer.h"
#include "line_rule.h"
#include "same_file.h"
#include "text_file.h"
#include "tool_frame.h"

namespace lvlcarve {
using namespace support;
using namespace vlxformat;
namespace {

constexpr std::string_view BannerLine = "Tessarel Level Pack Splitter v1.0 by Norvane";
constexpr std::string_view UsageLine = "Usage: LVLCARVE <source>";
constexpr std::string_view TooBigStart = "Level ";
constexpr std::string_view TooBigEnd = " is too big";
constexpr std::string_view IsPackStart = "Error: \"";
constexpr std::string_view IsPackEnd = "\" is the level pack itself.";

constexpr int IsPackStatus = 5;

// Each finished level goes to its file at once, before the next line of the pack is read.
class LevelFiles final : public LevelSink {
public:
    explicit LevelFiles(const TextFile& pack) : pack_(IdentityOf(pack)) {}

    void WriteLevel(const FinishedLevel& level) override {
        // Creating a level file that is the pack (named like it, or a link to it) would truncate the
        // pack while it is read: the tool stops before, with the levels written so far.
        LevelFileName name = MakeLevelFileName(level.number);
        if (!writer_.Write(name.View(), level, pack_)) {
            ConsoleLine({IsPackStart, name.View(), IsPackEnd});
            refused_ = true;
        }
    }
    void ReportTooBig(std::int64_t number) override { ConsoleLine({TooBigStart, DecimalText(number), TooBigEnd}); }
    bool Refused() const { return refused_; }

private:
    LevelWriter writer_;
    std::optional<FileIdentity> pack_;
    bool refused_ = false;
};

}  // namespace

int SplitLevelPack(std::string_view source) {
    TextFile pack;
    OpenForReading(pack, source);
    LevelFiles files(pack);
    LevelScanner scanner(files);
    std::string line;
    line.reserve(ShortTextLimit);
    while (!files.Refused() && !TextAtEnd(pack)) {
        ReadTextLine(pack, line);
        scanner.Feed(TrimTrailingSpaces(line));
    }
    if (!files.Refused()) scanner.EndOfPack();
    Close(pack);
    return files.Refused() ? IsPackStatus : 0;
}

int RunLvlCarve() {
    if (ArgCount() < 1) {
        ConsoleLine({BannerLine});
        ConsoleLine({UsageLine});
        return UsageStatus;
    }
    return SplitLevelPack(ArgName(1));
}

}  // namespace lvlcarve
