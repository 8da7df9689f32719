// The pure parts of the level pack splitter: trimming, title texts, the state machine over lines,
// and the level file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "level_scanner.h"
#include "level_writer.h"
#include "line_rule.h"

using namespace support;

using namespace lvlcarve;
using namespace vlxformat;

namespace {

// Counts the allocations made while a test holds the window open.
bool countingAllocations = false;
// A plain counter without locking, so the code run while the window is open has to stay on one
// thread.
long allocations = 0;

}  // namespace

// Replaces the global operator new for the whole test program, so allocations made inside the
// scanner and the standard library are counted too. malloc may return null for zero bytes, which
// would look like a failure here, so an empty request asks for one byte.
void* operator new(std::size_t size) {
    if (countingAllocations) ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Out of line: inlined into a delete expression, the free of what new gave reads to the optimiser as
// a mismatched pair.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
// Both forms must release with free what the operator new above took from malloc; the size is not
// needed for that.
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

TEST(TrimTrailingSpaces, DropsOnlyTrailingSpaces) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // Only the space character is trimmed, and a tab stops the trimming: "# \t " loses its last
    // space but keeps the space before the tab.
    const Case cases[] = {
        {"", ""},          {"   ", ""},           {"#@$.#  ", "#@$.#"}, {"  # #", "  # #"},
        {"\t", "\t"},      {"# \t ", "# \t"},     {" ", ""},            {"a b  c ", "a b  c"},
    };
    for (const Case& row : cases) {
        // The brackets make trailing spaces visible in a failure message.
        SCOPED_TRACE("[" + row.text + "]");
        EXPECT_EQ(TrimTrailingSpaces(row.text), row.trimmed);
    }
}

TEST(TitleText, FollowsBothKindsOfTitleLine) {
    struct Case {
        std::string line;
        std::string title;
    };
    // Both kinds lose the spaces and tabs after their first character. The quote kind also loses
    // its last character whatever it is, so "'Unclosed" gives "Unclose" and "'ab" gives "a", while
    // spaces before the closing quote stay. A lone quote has nothing left to drop and gives an
    // empty title.
    const Case cases[] = {
        {";   First", "First"},      {";", ""},
        {";\t \tTabbed", "Tabbed"},  {";x;y", "x;y"},
        {"'Two by Two'", "Two by Two"}, {"'Unclosed", "Unclose"},
        {"'", ""},                   {"''", ""},
        {"'ab", "a"},                {"'Spaces  '", "Spaces  "},
        {"' \tInner'", "Inner"},     {"'; mixed'", "; mixed"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.line);
        EXPECT_TRUE(IsTitleLine(row.line));
        EXPECT_EQ(TitleText(row.line), row.title);
    }
    // The first character alone decides, so a space or tab before the mark makes the line a row.
    for (std::string_view row : {"#", " ;", "\t'", "@"}) EXPECT_FALSE(IsTitleLine(row)) << row;
}

// Writes down what the scanner reports, one text per finished level.
class RecordingSink final : public LevelSink {
public:
    void WriteLevel(const FinishedLevel& level) override {
        // The rows are joined with one space each, so a row's own leading spaces add to it: "  #
        // #" is recorded as "1 []", three spaces, then "#  #".
        std::string text = std::to_string(level.number) + " [" + std::string(level.title) + "]";
        for (const std::string& row : level.rows) text += " " + row;
        events.push_back(text);
    }
    void ReportTooBig(std::int64_t number) override { events.push_back(std::to_string(number) + " too big"); }
    std::vector<std::string> events;
};

// Lines are trimmed before they are fed, which is what turns a line of spaces into an empty line
// that ends a level. EndOfPack finishes a last level that has no line after it.
std::vector<std::string> Scan(const std::vector<std::string>& lines) {
    RecordingSink sink;
    LevelScanner scanner(sink);
    for (const std::string& line : lines) scanner.Feed(TrimTrailingSpaces(line));
    scanner.EndOfPack();
    return sink.events;
}

std::vector<std::string> Rows(std::size_t count, const std::string& row) { return std::vector<std::string>(count, row); }

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(LevelScanner, FinishesLevelsAtEmptyLinesTitlesAndTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> events;
    };
    // A level exists only once it has a row, so titles and empty lines alone use up no number and
    // give no event.
    const Case cases[] = {
        {"empty pack", {}, {}},
        {"only titles and empty lines", {"; one", "", "'two'", "   ", ";"}, {}},
        {"the end finishes the last level", {"; First", "#a", "#b"}, {"1 [First] #a #b"}},
        {"a line of spaces separates, a tab line is a row",
         {"#a", "    ", "\t", "#b"},
         {"1 [] #a", "2 [] \t #b"}},
        {"the last of several titles counts", {"; comment", "'Real'", "#"}, {"1 [Real] #"}},
        {"empty lines keep the title", {"; Kept", "", "", "#"}, {"1 [Kept] #"}},
        {"a title between rows splits them",
         {"; A", "#1", "; B", "#2"},
         {"1 [A] #1", "2 [B] #2"}},
        {"the title is cleared after a level", {"; A", "#1", "", "#2"}, {"1 [A] #1", "2 [] #2"}},
        {"several empty lines count once", {"#1", "", "", "", "#2"}, {"1 [] #1", "2 [] #2"}},
        {"rows keep leading spaces and lose trailing ones", {"  #  #   "}, {"1 []   #  #"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Scan(row.lines), row.events);
    }
}

TEST(LevelScanner, WritesEighteenRowsAndReportsNineteenKeepingTheNumbers) {
    std::string eighteen = "1 []";
    // Spells the expected event in the form RecordingSink writes. It follows MaxLevelRows while
    // the inputs below use 18 and 19 outright, so a changed limit has to be changed there as well.
    for (int i = 0; i < MaxLevelRows; ++i) eighteen += " #";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"18 rows are written", Rows(18, "#"), {eighteen}},
        {"19 rows are too big", Rows(19, "#"), {"1 too big"}},
        {"far more rows stay too big", Rows(5000, "#"), {"1 too big"}},
        {"the level after a too-big one takes the next number",
         Join({{"#1", ""}, Rows(19, "#"), {"; Third", "#3"}}),
         {"1 [] #1", "2 too big", "3 [Third] #3"}},
        {"a too-big level ended by a title", Join({Rows(20, "#"), {"; Next", "#"}}), {"1 too big", "2 [Next] #"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Scan(row.lines), row.events);
    }
}

TEST(LevelScanner, CountsLevelsPast32767) {
    RecordingSink sink;
    LevelScanner scanner(sink);
    for (int level = 1; level <= 40000; ++level) {
        scanner.Feed("#");
        scanner.Feed("");
    }
    // After 40000 finished levels the scanner already stands at the number the next level would
    // take.
    EXPECT_EQ(scanner.LevelNumber(), 40001);
    // Stops the test here if events are lacking, because the next line indexes the vector
    // unchecked. Index 32767 holds level 32768, the first number a signed 16-bit counter could not
    // hold.
    ASSERT_GE(sink.events.size(), 32769u);
    EXPECT_EQ(sink.events[32767], "32768 [] #");
    EXPECT_EQ(sink.events.back(), "40000 [] #");
}

// Counts what reaches the sink without allocating itself.
class CountingSink final : public LevelSink {
public:
    void WriteLevel(const FinishedLevel& level) override {
        ++written;
        rows += static_cast<long>(level.rows.size());
        // Making the file name here puts that step inside the counted window too.
        nameLength += static_cast<long>(MakeLevelFileName(level.number).View().size());
    }
    void ReportTooBig(std::int64_t) override { ++tooBig; }
    long written = 0;
    long rows = 0;
    long tooBig = 0;
    long nameLength = 0;
};

TEST(LevelScanner, AllocatesNothingPerLineOrLevel) {
    // The test's own strings and the scanner are built before the window opens, so what they
    // allocate is not counted.
    const std::string longRow(ShortTextLimit, '#');
    const std::string lines[] = {"; A title of some length, longer than a small string", longRow, " # $ . @ #  ",
                                 "'Another title with spaces   '", longRow, "", "#", "   "};
    CountingSink sink;
    LevelScanner scanner(sink);
    countingAllocations = true;
    allocations = 0;
    for (int round = 0; round < 200; ++round) {
        for (const std::string& line : lines) scanner.Feed(TrimTrailingSpaces(line));
        // Each round finishes three short levels from the lines above and then this one, which has
        // 19 rows in every third round. Over 200 rounds that makes 67 levels too big and 733
        // written, so both paths run inside the window.
        for (int row = 0; row < (round % 3 == 0 ? 19 : 2); ++row) scanner.Feed(longRow);
        scanner.Feed("");
    }
    scanner.EndOfPack();
    // The count is copied and the window closed before the checks, since the test library may
    // allocate on its own.
    long counted = allocations;
    countingAllocations = false;
    EXPECT_EQ(counted, 0);
    EXPECT_GT(sink.written, 200);
    EXPECT_GT(sink.tooBig, 0);
}

TEST(LevelFileName, FillsToEightDigitsAtLeast) {
    struct Case {
        std::int64_t number;
        std::string name;
    };
    // Eight digits are a least width, not a limit: 100000000 takes nine digits, and 123456789012
    // shows that numbers beyond 32 bits are not cut.
    const Case cases[] = {
        {1, "00000001.lev"},          {10, "00000010.lev"},        {250, "00000250.lev"},
        {32767, "00032767.lev"},      {32768, "00032768.lev"},     {99999999, "99999999.lev"},
        {100000000, "100000000.lev"}, {123456789012, "123456789012.lev"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(MakeLevelFileName(row.number).View(), row.name);
    }
}

}  // namespace
