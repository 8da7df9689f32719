// The line kinds of a level pack and the state machine over them.
#include "level_scanner.h"

#include "line_rule.h"

namespace vlxformat {
std::string_view TrimTrailingSpaces(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool IsTitleLine(std::string_view line) { return line.starts_with(';') || line.starts_with('\''); }

std::string_view TitleText(std::string_view line) {
    if (line.empty()) return {};
    std::string_view title = line.substr(1);
    // The apostrophe kind closes its title with one more character, whatever it is.
    if (line.front() == '\'' && !title.empty()) title.remove_suffix(1);
    std::size_t start = title.find_first_not_of("\t ");
    return start == std::string_view::npos ? std::string_view{} : title.substr(start);
}

LevelScanner::LevelScanner(LevelSink& sink) : sink_(sink) {
    for (std::string& row : rows_) row.reserve(ShortTextLimit);
    title_.reserve(ShortTextLimit);
}

void LevelScanner::Feed(std::string_view line) {
    // An empty line or a title line after rows finishes the level.
    if (rowCount_ != 0 && (line.empty() || IsTitleLine(line))) {
        FinishLevel();
        rowCount_ = 0;
        title_.clear();
        ++levelNumber_;
    }
    if (line.empty()) return;
    if (IsTitleLine(line)) {
        title_.assign(TitleText(line));
        return;
    }
    if (rowCount_ < MaxLevelRows) rows_[static_cast<std::size_t>(rowCount_)].assign(line.substr(0, ShortTextLimit));
    if (rowCount_ <= MaxLevelRows) ++rowCount_;
}

void LevelScanner::EndOfPack() {
    if (rowCount_ != 0) FinishLevel();
}

void LevelScanner::FinishLevel() {
    if (rowCount_ > MaxLevelRows) {
        sink_.ReportTooBig(levelNumber_);
        return;
    }
    std::span<const std::string> rows = std::span<const std::string>(rows_).first(static_cast<std::size_t>(rowCount_));
    sink_.WriteLevel({levelNumber_, title_, rows});
}

}  // namespace vlxformat
