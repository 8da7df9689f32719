// Argument words, the line rule, and the path split: pure rules over texts.
#include <gtest/gtest.h>

#include "args.h"
#include "line_rule.h"
#include "path_split.h"
#include "platform/command_line.h"

using namespace support;
using namespace vlxformat;

namespace {

// Byte strings go through the word splitter, the line reader and the path splitter, and the pieces
// are compared. This helper drives the reader as a caller would, asking for the end before each
// read, and collects the lines. The argument tests differ in that SetArgWords replaces a word list
// shared by ArgCount, ArgText and ArgName, so each of them sets its own words before it asks.
std::vector<std::string> Lines(std::string_view bytes) {
    SpanSource source(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (!AtTextEnd(source)) {
        ReadLineFrom(source, line);
        lines.push_back(line);
    }
    return lines;
}

TEST(ArgWords, SplitAtEveryControlCharacterWithoutQuoting) {
    // A quote is an ordinary character here, so "b c" in quotes becomes two words that each keep
    // one quote mark.
    EXPECT_EQ(SplitArgWords("a  \"b c\"\td"), (std::vector<std::string>{"a", "\"b", "c\"", "d"}));
    EXPECT_TRUE(SplitArgWords("").empty());
    EXPECT_TRUE(SplitArgWords(" \t\x01 ").empty());
    EXPECT_EQ(SplitArgWords(std::string(300, 'w'))[0].size(), 255u);
}

TEST(ArgWords, ComeFromTheArgumentsJoinedWithSpaces) {
    // The tool's own name is left out and "two words" falls apart at its space, which makes four
    // words. The bytes E9 are negative where char is signed, so they would be taken for separators
    // if compared with the space as signed values.
    const char* argv[] = {"tool", "one", "two words", "\xE9t\xE9"};
    SetArgWords(platform::JoinArguments(4, argv));
    EXPECT_EQ(ArgCount(), 4);
    EXPECT_EQ(ArgText(2), "two");
    EXPECT_EQ(ArgText(3), "words");
    EXPECT_EQ(ArgText(4), "\xE9t\xE9");
    // Indexes outside 1 to ArgCount give an empty text instead of failing.
    EXPECT_EQ(ArgText(5), "");
    EXPECT_EQ(ArgText(0), "");
}

TEST(ArgWords, NamesStayWholeWhereTextsAreCut) {
    // The word has 260 characters. ArgText cuts it to 255 and would name another file, so ArgName
    // is the one that keeps the ".orig".
    const std::string longWord = std::string(255, 'n') + ".orig";
    const char* argv[] = {"tool", longWord.c_str(), "x"};
    SetArgWords(platform::JoinArguments(3, argv));
    EXPECT_EQ(ArgCount(), 2);
    EXPECT_EQ(ArgText(1), std::string(255, 'n'));
    EXPECT_EQ(ArgName(1), longWord);
    EXPECT_EQ(ArgName(2), "x");
    EXPECT_EQ(ArgName(3), "");
}

TEST(LineRule, EndsLinesAtCrCrLfAndLf) {
    // A line end closes a line and does not open a new one, so the final CR LF of "y" below adds
    // no empty line.
    EXPECT_EQ(Lines("a\r\n\rb\rc\nd"), (std::vector<std::string>{"a", "", "b", "c", "d"}));
    EXPECT_EQ(Lines("x\n\ny\r\n"), (std::vector<std::string>{"x", "", "y"}));
    EXPECT_EQ(Lines("\n\r"), (std::vector<std::string>{"", ""}));
    // CR then LF is one line end; LF then CR is two.
    EXPECT_EQ(Lines("p\n\rq"), (std::vector<std::string>{"p", "", "q"}));
}

TEST(LineRule, StopsAtCtrlZAndAtTheEnd) {
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and
    // 'b' is one.
    EXPECT_EQ(Lines("a\r\n\x1A" "b"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(Lines("").empty());
    SpanSource source("z\x1Arest");
    std::string line;
    ReadLineFrom(source, line);
    EXPECT_EQ(line, "z");
    EXPECT_TRUE(AtTextEnd(source));
    // Reading again at the end clears the caller's string, so the old "z" does not remain in it.
    ReadLineFrom(source, line);
    EXPECT_EQ(line, "");
}

TEST(LineRule, KeepsTheFirst255CharactersOfALongLine) {
    std::string longLine(300, 'x');
    // Index 254 is the 255th character, the last one kept. The 45 beyond it are consumed with the
    // line, or the next read would return them instead of "next".
    longLine[254] = 'E';
    auto lines = Lines(longLine + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(lines[0].back(), 'E');
    EXPECT_EQ(lines[1], "next");

    // Reading tells a cut line from one of exactly 255 characters.
    const std::string text = std::string(256, 'c') + "\n" + std::string(255, 'w') + "\r\n" + std::string(255, 'z');
    // The source reads from a view of the text, so the text is a named string that outlives it.
    SpanSource source(text);
    std::string line;
    EXPECT_TRUE(ReadLineFrom(source, line));
    EXPECT_FALSE(ReadLineFrom(source, line));
    EXPECT_EQ(line, std::string(255, 'w'));
    EXPECT_FALSE(ReadLineFrom(source, line));
    EXPECT_EQ(line, std::string(255, 'z'));
}

struct SplitCase {
    const char* path;
    const char* directory;
    const char* baseName;
    const char* extension;
};

TEST(SplitPath, CutsDirectoryBaseNameAndExtension) {
    // The directory ends after the last backslash or colon; a slash does not count, so "sub/dir"
    // is a base name. The extension starts at the first dot after the directory, not the last:
    // "a.b.c" gives ".b.c". The base name is cut to 8 characters and the extension to 4 with its
    // dot.
    const SplitCase cases[] = {
        {"art\\WORLD.BIN", "art\\", "WORLD", ".BIN"},
        {"C:FOO.BIN", "C:", "FOO", ".BIN"},
        {"a.b.c", "", "a", ".b.c"},
        {"longfilename.text", "", "longfile", ".tex"},
        {"readme", "", "readme", ""},
        {"sub/dir.x/file.dat", "", "sub/dir", ".x/f"},
        {"file.", "", "file", "."},
        {"a\\b.c\\d", "a\\b.c\\", "d", ""},
    };
    for (const SplitCase& row : cases) {
        SCOPED_TRACE(row.path);
        PathParts parts = SplitPath(row.path);
        EXPECT_EQ(parts.directory, row.directory);
        EXPECT_EQ(parts.baseName, row.baseName);
        EXPECT_EQ(parts.extension, row.extension);
    }
    // The directory of 81 characters is cut to 67.
    EXPECT_EQ(SplitPath(std::string(80, 'd') + "\\x").directory.size(), 67u);
}

}  // namespace
