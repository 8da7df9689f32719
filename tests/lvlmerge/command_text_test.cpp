// The command text and the two names the compressor is given.
#include <gtest/gtest.h>

#include <string>

#include "command_text.h"

using namespace lvlmerge;

namespace {

// The base name keeps its letter case and inner dots, so "a.b.lev" gives "a.b.APK"; a name without
// a dot gets ".APK" appended. The text is the two names with one space between.
TEST(CompressCommand, ReplacesTheExtensionFromTheLastDot) {
    struct Case {
        std::string found;
        std::string packed;
    };
    const Case cases[] = {
        {"CASTLE.LEV", "CASTLE.APK"},        {"castle.lev", "castle.APK"},
        {"00000001.lev", "00000001.APK"},    {"a.b.lev", "a.b.APK"},
        {"my level.lev", "my level.APK"},    {"A_LONGER_NAME.LEV", "A_LONGER_NAME.APK"},
        {"NODOT", "NODOT.APK"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.found);
        CompressCommand command = MakeCompressCommand(row.found);
        EXPECT_EQ(command.levelName, row.found);
        EXPECT_EQ(command.packedName, row.packed);
        EXPECT_EQ(command.text, row.found + " " + row.packed);
    }
}

// The found name has 204 characters, so the whole text would be 204 + 1 + 204 = 409. It is cut to
// the first 255, while both names stay whole.
TEST(CompressCommand, CutsOnlyThePrintedTextToAShortText) {
    std::string found = std::string(200, 'n') + ".lev";
    CompressCommand command = MakeCompressCommand(found);
    EXPECT_EQ(command.levelName, found);
    EXPECT_EQ(command.packedName, std::string(200, 'n') + ".APK");
    EXPECT_EQ(command.text, (found + " " + command.packedName).substr(0, 255));
}

}  // namespace
