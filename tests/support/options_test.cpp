// The option table: GNU-style words taken apart in order, the errors, and the help lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

using namespace support;

namespace {

// Feeds word lists to the option parser and compares the events that come out, then checks the
// help text made from the same table. Each call of Next fills one event and returns false once the
// words are used up; one word can give several events, and an option can take the following word
// as its value. Errors arrive as events in the same stream, and parsing goes on after them.
enum { Verbose, Level, Directory, Offset, Json };

// A letter of 0 or an empty name means the option lacks that spelling. The row for "best" carries
// no help text, and the last argument of the json row is what its help line shows as the name.
constexpr OptionRule Table[] = {
    FlagOption(Verbose, 'v', "verbose", "say more"),
    FlagOption(Level, '9', "best"),
    ValueOption(Directory, 'C', {}, "DIR", "run in DIR"),
    ValueOption(Offset, 0, "offset", "N", "start at N"),
    FlagOption(Json, 0, "json", "as JSON", "--json, -j"),
};

// Each event as one short text: "v", "C=x", "op:a", "unknown:-x", "missing:--offset", "unwanted:--json".
std::vector<std::string> Events(const std::vector<std::string>& words) {
    std::vector<std::string> texts;
    OptionParser parser(Table, words);
    for (OptionEvent event; parser.Next(event);) {
        switch (event.kind) {
        case OptionEventKind::Option:
            // The rule decides whether "=" is added, so an empty value stays visible: "--offset="
            // comes out as "--offset=".
            texts.push_back(event.name + (event.rule->takesValue ? "=" + event.value : ""));
            break;
        case OptionEventKind::Operand: texts.push_back("op:" + event.value); break;
        case OptionEventKind::Unknown: texts.push_back("unknown:" + event.name + " in " + event.word); break;
        case OptionEventKind::MissingValue: texts.push_back("missing:" + event.name); break;
        case OptionEventKind::UnwantedValue: texts.push_back("unwanted:" + event.name); break;
        }
    }
    return texts;
}

TEST(Options, TakesTheWordsApartInOrder) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> events;
    };
    // In "-vCdir" the rest of the word is the value of -C, and in "-C=dir" one "=" is dropped, or
    // the text would read "-C==dir". A value may start with a dash, as in "-C" "-v". The word "--"
    // gives no event and makes operands of all that follows.
    const Case cases[] = {
        {{"-9v", "a"}, {"-9", "-v", "op:a"}},
        {{"-vCdir", "b"}, {"-v", "-C=dir", "op:b"}},
        {{"-C", "-v"}, {"-C=-v"}},
        {{"-C=dir"}, {"-C=dir"}},
        {{"--offset=5", "--offset", "6", "--offset="}, {"--offset=5", "--offset=6", "--offset="}},
        {{"--verbose", "--best"}, {"--verbose", "--best"}},
        {{"-", "--", "-v", "--json"}, {"op:-", "op:-v", "op:--json"}},
        {{"-vxv", "--bogus=1"}, {"-v", "unknown:-x in -vxv", "-v", "unknown:--bogus in --bogus=1"}},
        {{"a", "--offset"}, {"op:a", "missing:--offset"}},
        {{"-vC"}, {"-v", "missing:-C"}},
        {{"--json=yes", "--verb"}, {"unwanted:--json", "unknown:--verb in --verb"}},
        {{}, {}},
    };
    for (const Case& row : cases) {
        std::string words;
        for (const std::string& word : row.words) words += word + " ";
        SCOPED_TRACE(words);
        EXPECT_EQ(Events(row.words), row.events);
    }
}

// With LongNames::Starts a long option is also known by a start of its name that no other shares:
// the whole name wins, a start shared by two is unknown, and "=value" still goes with it.
TEST(Options, TakesALongOptionByAStartOfItsName) {
    auto events = [](const std::vector<std::string>& words) {
        std::vector<std::string> texts;
        OptionParser parser(Table, words, LongNames::Starts);
        for (OptionEvent event; parser.Next(event);) {
            bool known = event.kind == OptionEventKind::Option;
            // The name in the event is the one typed and the rule gives the full one, so "--off=7"
            // becomes "--offset:--off7".
            texts.push_back((known ? OptionName(*event.rule) : "unknown") + ":" + event.name + (known ? event.value : ""));
        }
        return texts;
    };
    EXPECT_EQ(events({"--verb", "--v", "--b", "--off=7", "--j"}),
              (std::vector<std::string>{"--verbose:--verb", "--verbose:--v", "--best:--b", "--offset:--off7", "--json:--j"}));
    // The third name is itself a start of the other two, so "--f" must find it as a whole name.
    // "--fx" fits none and gives 0, and "--" gives no event, hence four ids for five words.
    constexpr OptionRule Shared[] = {FlagOption(1, 0, "fast"), FlagOption(2, 0, "force"), FlagOption(3, 0, "f")};
    std::vector<std::string> words = {"--fa", "--fo", "--f", "--fx", "--"};
    OptionParser parser(Shared, words, LongNames::Starts);
    std::vector<int> ids;
    for (OptionEvent event; parser.Next(event);) ids.push_back(event.rule == nullptr ? 0 : event.rule->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 0}));
    std::vector<std::string> shared = {"--fa", "--f"};
    // The span leaves out the rule named "f", so "--f" is now a start shared by "fast" and "force"
    // and is unknown.
    OptionParser ambiguous(std::span(Shared, 2), shared, LongNames::Starts);
    ids.clear();
    for (OptionEvent event; ambiguous.Next(event);) ids.push_back(event.rule == nullptr ? 0 : event.rule->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 0}));
}

TEST(Options, WritesAHelpLineForEveryOptionWithHelp) {
    // Names are padded to 10 columns and two blanks follow: "-C DIR" has 6 characters and gets 4 +
    // 2 blanks. The 13 characters of "-v, --verbose" overrun the column and keep the two blanks.
    EXPECT_EQ(OptionHelp(Table, 10), "  -v, --verbose  say more\n"
                                     "  -C DIR      run in DIR\n"
                                     "  --offset N  start at N\n"
                                     "  --json, -j  as JSON\n");
    EXPECT_EQ(OptionName(Table[0]), "--verbose");
    EXPECT_EQ(OptionName(Table[2]), "-C");
}

}  // namespace
