// The command text and the two names the compressor is given.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "command_text.h"

using namespace lvlmerge;

namespace {

TEST(CompressCommand, ReplacesTheExtensionFromTheLastDot) {
    struct Case {
        std::string found;
        std::string packed;
    };
    // Only the part after the last dot is replaced, so "a.b.lev" becomes "a.b.APK"; a name without
    // a dot gets the extension added. The new extension is upper case whatever the case of the old
    // one.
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

TEST(CompressCommand, CutsOnlyThePrintedTextToAShortText) {
    // The name has 204 characters, so the full text would have 204 + 1 + 204 = 409. Cut to 255, it
    // keeps the level name, the space and the first 50 characters of the packed name, while both
    // name fields stay whole.
    std::string found = std::string(200, 'n') + ".lev";
    CompressCommand command = MakeCompressCommand(found);
    EXPECT_EQ(command.levelName, found);
    EXPECT_EQ(command.packedName, std::string(200, 'n') + ".APK");
    EXPECT_EQ(command.text, (found + " " + command.packedName).substr(0, 255));
}

TEST(LevelNames, TellTheNamesTheCompressorCannotBeGiven) {
    using vlxformat::LevelNameFault;
    // A dash counts only as the first character. A device name is matched without regard to case
    // on the part before the first dot, less its trailing spaces, so "Con.x.lev" and "prn .lev"
    // are caught. A leading space, a second digit as in "COM10" or no digit as in "LPT" makes it
    // an ordinary name.
    const std::pair<const char*, LevelNameFault> cases[] = {
        {"-chapter2.lev", LevelNameFault::ReadAsOption}, {"-.LEV", LevelNameFault::ReadAsOption},
        {"--help.lev", LevelNameFault::ReadAsOption},    {"aux.lev", LevelNameFault::DeviceName},
        {"COM1.lev", LevelNameFault::DeviceName},        {"lpt1.LEV", LevelNameFault::DeviceName},
        {"nul.lev", LevelNameFault::DeviceName},         {"Con.x.lev", LevelNameFault::DeviceName},
        {"prn .lev", LevelNameFault::DeviceName},        {"CONOUT$.lev", LevelNameFault::DeviceName},
        {"a-b.lev", LevelNameFault::None},               {"COM10.lev", LevelNameFault::None},
        {"console.lev", LevelNameFault::None},           {"auxi.lev", LevelNameFault::None},
        {" aux.lev", LevelNameFault::None},              {"LPT.lev", LevelNameFault::None},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vlxformat::FaultOfLevelName(name), fault);
    }
}

}  // namespace
