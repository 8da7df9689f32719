// The open behind a level file: the file its name reaches is told before anything is truncated, and
// the directory index that the splitter trusts for its own creates is not trusted by other look-ups.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "platform/case_blind.h"
#include "platform/file_io.h"
#include "platform/open_for_rewrite.h"
#include "platform/system_layer.h"
#include "same_file.h"
#include "temp_dir.h"

using namespace support;

namespace {

TEST(LevelFileOpen, TellsTheFileBeforeItIsTruncated) {
    struct Case {
        const char* name;
        std::string existing;  // written with 500 bytes before the open, if not empty
        std::string opened;
        bool known;  // an existing file, whose identity the open gives
    };
    const Case cases[] = {
        {"a new name", "", "00000001.lev", false},
        {"an existing file", "00000001.lev", "00000001.lev", true},
        {"an existing file in other letter case", "00000001.LEV", "00000001.lev", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        if (!row.existing.empty()) dir.Write(row.existing, std::string(500, 'x'));
        platform::Handle handle;
        platform::OpenedFile opened;
        ASSERT_EQ(platform::OpenForRewrite(dir / row.opened, handle, opened), 0);
        const std::string reached = row.existing.empty() ? row.opened : row.existing;
        EXPECT_EQ(dir.Read(reached), row.known ? std::string(500, 'x') : "");
        if (row.known) {
            EXPECT_TRUE(SameFile(opened.identity, IdentityOf(dir / reached)));
        }
        EXPECT_EQ(platform::EmptyOpenedFile(handle, opened), 0);
        EXPECT_EQ(platform::CloseHandle(handle), 0);
        EXPECT_EQ(dir.Read(reached), "");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

TEST(LevelFileOpen, OnlyTheSplittersOwnLookUpsTrustTheIndexOfItsCreates) {
    if (platform::SystemPathRules().namesFoldCase) GTEST_SKIP() << "the file system matches names without case: no index";
    TempDir dir;
    platform::Handle handle;
    platform::OpenedFile opened;
    ASSERT_EQ(platform::OpenForRewrite(dir / "00000001.lev", handle, opened), 0);
    ASSERT_EQ(platform::CloseHandle(handle), 0);
    // Another program makes a name in other letter case; the directory's time tells it apart from
    // the listing whatever the clock's granularity.
    dir.Write("00000002.LEV", "other");
    std::filesystem::last_write_time(dir.Path(), std::filesystem::last_write_time(dir.Path()) + std::chrono::hours(1));
    std::string resolved;
    ASSERT_EQ(platform::ResolveOwnPath(dir / "00000002.lev", resolved), 0);
    EXPECT_EQ(resolved, dir / "00000002.lev");
    ASSERT_EQ(platform::ResolvePath(dir / "00000002.lev", resolved), 0);
    EXPECT_EQ(resolved, dir / "00000002.LEV");
}

}  // namespace
