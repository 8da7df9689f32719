// The case-blind choice and the fatal report text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/case_blind.h"
#include "tool_frame.h"

using namespace support;

namespace {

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

// The sources of the programs and their libraries: everything but the tests, the benchmarks, the
// documents and the build trees, judged by the path from the top of the source tree.
bool IsOutsideThePrograms(const std::string& top) {
    for (std::string_view skipped : {"tests", "bench", "docs", "examples", ".git"}) {
        if (top == skipped) return true;
    }
    return top.starts_with("build") || top.starts_with("out");
}

bool IsProgramSource(const std::filesystem::path& relative) {
    if (IsOutsideThePrograms(relative.begin()->string())) return false;
    return relative.extension() == ".cpp" || relative.extension() == ".h";
}

// The files of the source tree, from the top: the files git tracks in a checkout (so a file left
// untracked in the tree, such as a benchmark's output, is none of them), every file otherwise.
std::vector<std::filesystem::path> SourceTreeFiles(const std::filesystem::path& top) {
    std::vector<std::filesystem::path> files;
    std::string command = "git -C '" + top.string() + "' ls-files -z 2>/dev/null";
    if (std::FILE* listing = popen(command.c_str(), "r")) {
        std::string name;
        for (int c; (c = std::fgetc(listing)) != EOF;) {
            if (c != 0) {
                name += static_cast<char>(c);
            } else if (!name.empty()) {
                files.emplace_back(std::exchange(name, {}));
            }
        }
        if (pclose(listing) == 0 && !files.empty()) return files;
        files.clear();
    }
    // Without git (a source tarball, the Windows build under wine) every file is walked, but not the
    // build trees, which hold a whole wine prefix once the Windows tests have run.
    using Walk = std::filesystem::recursive_directory_iterator;
    for (Walk entry(top); entry != Walk(); ++entry) {
        std::filesystem::path relative = entry->path().lexically_relative(top);
        if (entry.depth() == 0 && entry->is_directory() && IsOutsideThePrograms(relative.string())) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file()) {
            files.push_back(relative);
        }
    }
    return files;
}

TEST(FatalReport, GivesEveryProgramSourceFileItsOwnNumber) {
    std::map<std::uint16_t, std::string> owners;
    const std::filesystem::path top = SUITE_SOURCE_DIR;
    for (const std::filesystem::path& relative : SourceTreeFiles(top)) {
        if (!IsProgramSource(relative)) continue;
        SCOPED_TRACE(relative.string());
        std::uint16_t number = SourceFileNumber((top / relative).generic_string());
        EXPECT_NE(number, UnnumberedSource) << "add a row at the end of support/source_numbers.cpp";
        // Only the path from the top of the tree counts, wherever the checkout lies.
        EXPECT_EQ(SourceFileNumber("/builds/elsewhere/" + relative.generic_string()), number);
        auto [owner, added] = owners.emplace(number, relative.generic_string());
        EXPECT_TRUE(added || number == UnnumberedSource) << "shares its number with " << owner->second;
    }
    EXPECT_GT(owners.size(), 50u) << "the walk over the source tree found no program sources";
}

TEST(FatalReport, TellsFilesOfTheSameNameInOtherFoldersApart) {
    EXPECT_NE(SourceFileNumber("/src/vlxbuild/main.cpp"), SourceFileNumber("/src/vlxpatch/main.cpp"));
    EXPECT_EQ(SourceFileNumber("/src/elsewhere/main.cpp"), UnnumberedSource);
    EXPECT_EQ(SourceFileNumber("/src/xsupport/args.cpp"), UnnumberedSource);
}

}  // namespace
