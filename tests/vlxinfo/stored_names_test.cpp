// How a stored name or a list line reaches a terminal: a reader can tell every byte back, and no byte
// moves the cursor.
#include <gtest/gtest.h>

#include <string>

#include "stored_names.h"

namespace {

using vlxformat::ShownName;

TEST(ShownName, EscapesOnlyWhatATerminalOrAReaderWouldMisread) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"TILES.CHR", "TILES.CHR"},
        // A path of a build list shows as it was written.
        {"art\\pal.bin", "art\\pal.bin"},
        {"a\\\\b\\", "a\\\\b\\"},
        // A backslash before x would read as an escape: it is one itself.
        {"dir\\x41", "dir\\x5Cx41"},
        {"\\\\x", "\\\\x5Cx"},
        {"\\X41", "\\X41"},
        // Control bytes, DEL and bytes above it never reach the terminal as they are.
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1B[2J\r\n\t", "\\x1B[2J\\x0D\\x0A\\x09"},
        {"\x7F\x80\xFF", "\\x7F\\x80\\xFF"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(ShownName(row.name), row.shown);
    }
}

}  // namespace
