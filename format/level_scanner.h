// The level pack as a stream of lines: which lines are rows, which are titles, and where a level ends.
// Pure: the scanner only reports finished levels to its sink.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "level_names.h"

namespace vlxformat {

// The text without its trailing space characters (code 32 only; tabs stay).
std::string_view TrimTrailingSpaces(std::string_view text);
// True when a trimmed line is a title line (it begins with ";" or an apostrophe).
bool IsTitleLine(std::string_view line);
// The title a title line gives: the text after its first character (an apostrophe line also loses
// its last character), without leading tabs and spaces.
std::string_view TitleText(std::string_view line);

struct FinishedLevel {
    std::int64_t number = 0;
    std::string_view title;
    std::span<const std::string> rows;
};

class LevelSink {
public:
    // A level of 1 to MaxLevelRows rows, to be written.
    virtual void WriteLevel(const FinishedLevel& level) = 0;
    // A level of more rows than the row store holds; it is not written.
    virtual void ReportTooBig(std::int64_t number) = 0;

protected:
    ~LevelSink() = default;
};

// The run state of one pass: the row store, the row count, the level number and the title. Its
// texts keep the capacity of a short text from the start, so feeding lines allocates nothing.
class LevelScanner {
public:
    explicit LevelScanner(LevelSink& sink);

    // Takes one line of the pack, already passed through TrimTrailingSpaces.
    void Feed(std::string_view line);
    // The end of the pack finishes a level that has rows.
    void EndOfPack();

    std::int64_t LevelNumber() const { return levelNumber_; }

private:
    // Hands the current level to the sink; changes no state (the caller resets it).
    void FinishLevel();

    LevelSink& sink_;
    std::array<std::string, MaxLevelRows> rows_;
    // Rows past the last stored one are counted, up to one more than the store holds: a level that
    // is too big stays too big however many rows follow.
    int rowCount_ = 0;
    // Goes on counting past 32767.
    std::int64_t levelNumber_ = 1;
    std::string title_;
};

}  // namespace vlxformat
