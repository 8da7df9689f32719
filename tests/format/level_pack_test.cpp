// The level pack writer on bytes in memory: every level file lvlcarve can write comes back from the
// pack through the carver, and every other one is refused, naming the level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlxcore.h"

using namespace std::string_literals;

namespace {

using vlxcore::Bytes;
using vlxcore::ByteView;

ByteView View(const std::string& text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// The views borrow from levels, which outlives the call. Their order is the order in the pack, and
// so decides the number a level gets in an error message.
vlxcore::Result<Bytes> PackOf(const std::vector<std::string>& levels) {
    std::vector<ByteView> views;
    for (const std::string& level : levels) views.push_back(View(level));
    return vlxcore::MakeLevelPack(views);
}

// Each row ends in CR LF, so Rows(18, 255) is 18 * 257 = 4626 bytes.
std::string Rows(int count, std::size_t width) {
    std::string rows;
    for (int row = 0; row < count; ++row) rows += std::string(width, '#') + "\r\n";
    return rows;
}

TEST(LevelPackWriter, CarvingThePackGivesEveryLevelFileBack) {
    // Several entries sit on a limit that the refusal test below steps over by one: 18 rows, rows
    // of 255 characters and a title of 254.
    const std::vector<std::string> levels = {
        "#\r\n",
        "; Title\r\n#@$.#\r\n",
        "; " + std::string(254, 'T') + "\r\n" + Rows(18, 255),
        "; A\tB\t\r\n \t#  .\r\n",
        "; x'y;z\r\n#\r\n#\r\n",
        Rows(18, 1),
    };
    vlxcore::Result<Bytes> pack = PackOf(levels);
    ASSERT_TRUE(pack) << pack.error().message;
    // The first level is 3 bytes, an empty line adds 2 and "; Title" is 7, which makes the 12
    // compared. It shows that the writer separates levels by an empty line.
    EXPECT_EQ(std::string(pack->begin(), pack->end()).substr(0, 12), "#\r\n\r\n; Title");
    vlxcore::CarvedPack carved = vlxcore::CarveLevelPack(*pack);
    EXPECT_TRUE(carved.tooBig.empty());
    // Fatal, since the loop indexes carved.levels by the positions in levels.
    ASSERT_EQ(carved.levels.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(std::string(carved.levels[i].bytes.begin(), carved.levels[i].bytes.end()), levels[i]) << "level " << i + 1;
        EXPECT_EQ(carved.levels[i].number, static_cast<std::int64_t>(i + 1));
    }
    // No levels at all is a success with an empty pack, whereas an empty level among others is
    // refused below.
    vlxcore::Result<Bytes> none = PackOf({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(LevelPackWriter, RefusesALevelNoPackGivesBackNamingIt) {
    // The reason is the start of the text expected after the message's fixed part; anything may
    // follow it.
    struct Case {
        const char* what;
        std::string level;
        const char* reason;
    } cases[] = {
        {"empty", "", "it is empty"},
        {"19 rows", Rows(19, 3), "it has more than 18 rows"},
        {"a title alone", "; Title\r\n", "lvlcarve writes no level file"},
        {"a title line without its space", ";Title\r\n#\r\n", "lvlcarve writes no level file"},
        {"an empty title", "; \r\n#\r\n", "lvlcarve writes no level file"},
        {"a title after its space", ";  Title\r\n#\r\n", "lvlcarve writes no level file"},
        {"a title of 255 characters", "; " + std::string(255, 'T') + "\r\n#\r\n", "lvlcarve writes no level file"},
        {"a row of 256 characters", Rows(1, 256), "lvlcarve writes no level file"},
        {"a last line without its line end", "#", "lvlcarve writes no level file"},
        {"LF line ends", "#\n#\n", "lvlcarve writes no level file"},
        {"a CR alone", "#\r#\r\n", "lvlcarve writes no level file"},
        {"an empty row", "#\r\n\r\n#\r\n", "lvlcarve writes no level file"},
        {"a row with trailing spaces", "# \r\n", "lvlcarve writes no level file"},
        {"a row that is a title line", "#\r\n;#\r\n", "lvlcarve writes no level file"},
        {"an apostrophe row", "'#\r\n", "lvlcarve writes no level file"},
        {"a Ctrl-Z", "#\x1a#\r\n", "lvlcarve writes no level file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good level goes first, so the message has to say level 2: the writer must count from 1
        // and name the level at fault, not just the first one.
        vlxcore::Result<Bytes> pack = PackOf({"#\r\n", c.level});
        ASSERT_FALSE(pack);
        // Each refusal is an Argument error, whichever of the reasons applies.
        EXPECT_EQ(pack.error().code, vlxcore::ErrorCode::Argument);
        EXPECT_TRUE(pack.error().message.starts_with("level 2 cannot be written as a level pack: "s + c.reason))
            << pack.error().message;
    }
}

}  // namespace
