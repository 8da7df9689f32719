// The errno map, the case-blind choice, and the fatal report text.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "tool_frame.h"

namespace {

TEST(ErrorCodes, MapErrnoToTheToolsetCodes) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4},   {ENFILE, 4},
        {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},       {ETXTBSY, 5}, {ENOSPC, 101}, {EDQUOT, 101},
        {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152},      {ENODEV, 152}, {EIO, 162},   {EPIPE, EPIPE},
        {EINVAL, EINVAL},
    };
    for (auto [error, code] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(platform::CodeFromErrno(error), code);
    }
}

TEST(CaseBlind, PrefersTheExactNameThenTheFirstInByteOrder) {
    platform::CaseBlindNames names;
    for (const char* name : {"world.bin", "World.BIN", "WORLD.BIN", "other", "\xE9"}) names.Add(name);
    EXPECT_EQ(names.Find("world.bin"), "world.bin");
    EXPECT_EQ(names.Find("World.bin"), "WORLD.BIN");
    EXPECT_EQ(names.Find("OTHER"), "other");
    EXPECT_EQ(names.Find("missing"), std::nullopt);
    // Only ASCII letters fold.
    EXPECT_EQ(names.Find("\xC9"), std::nullopt);
}

TEST(FatalReport, ShowsTheCodeInThreeDigitsAndTheLocation) {
    auto here = std::source_location::current();
    std::string text(FatalReportText(2, here).Line());
    EXPECT_EQ(FatalReportText(2, here).LineWithEnd(), text + "\r\n");
    std::string location = text.substr(text.size() - 10, 9);
    EXPECT_EQ(text.substr(0, 17), "Runtime error 002");
    EXPECT_EQ(text.substr(17, 4), " at ");
    EXPECT_EQ(text.back(), '.');
    EXPECT_EQ(location[4], ':');
    EXPECT_EQ(std::stoi(location.substr(5, 4), nullptr, 16), static_cast<int>(here.line()));
    for (char c : location.substr(0, 4) + location.substr(5)) EXPECT_TRUE(std::isxdigit(c) && !std::islower(c));
    EXPECT_EQ(FatalReportText(101, here).Line().substr(0, 17), "Runtime error 101");
}

TEST(FatalReport, GivesEveryProjectSourceFileItsOwnNumber) {
    std::set<std::uint16_t> numbers;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SUITE_SOURCE_DIR)) {
        std::string path = entry.path().string();
        if (path.find("/build") != std::string::npos || path.find("/.git") != std::string::npos) continue;
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        ++files;
        numbers.insert(SourceFileNumber(path));
        // The number depends on the folder and file name only, not on where the tree lies.
        EXPECT_EQ(SourceFileNumber(path), SourceFileNumber("/elsewhere/" + entry.path().parent_path().filename().string() +
                                                           "/" + entry.path().filename().string()));
    }
    EXPECT_EQ(numbers.size(), files);
}

}  // namespace
