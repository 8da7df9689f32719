// The image builder under Windows' own name rules: an image word that reaches the build list or a
// listed file that is no image (once Windows drops its trailing dots, by its short 8.3 name, in other
// letter case) is refused before a byte of any file is written.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "temp_dir.h"
#include "tool_runner.h"
#include "windows_paths.h"

namespace {

TEST(VlxBuildNames, AnImageThatReachesAnInputUnderAnotherNameIsRefused) {
    const std::string longName = "artwork-of-the-title.bin";
    struct Case {
        const char* name;
        std::string imageWord;  // "<short>" stands for the short name of the long-named listed file
        std::string refusal;
    };
    const Case cases[] = {
        {"the list's word with a trailing dot", "b.lst.", "Error: \"b.lst.\" is the build list itself."},
        {"the list's word with trailing dots", "B.Lst...", "Error: \"B.Lst...\" is the build list itself."},
        {"a listed file's word with a trailing dot", "a.bin.", "Error: \"a.bin.\" is the listed file \"A.BIN\"."},
        {"a listed file's short name", "<short>", "Error: \"<short>\" is the listed file \"" + longName + "\"."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write("B.LST", "A.BIN\r\n" + longName + "\r\n");
        dir.Write("A.BIN", "aaaa");
        dir.Write(longName, "title");
        std::string shortName = ShortName(dir / longName);
        auto spelled = [&](std::string text) {
            for (std::size_t at; (at = text.find("<short>")) != std::string::npos;) text.replace(at, 7, shortName);
            return text;
        };
        if (row.imageWord == "<short>" && shortName.empty()) GTEST_SKIP() << "this volume makes no 8.3 short names";
        std::map<std::string, std::string> before = Files(dir);

        RunResult run = RunTool("vlxbuild", {"B.LST", spelled(row.imageWord)}, dir.Path());

        EXPECT_EQ(run.status, 5);
        EXPECT_TRUE(run.output.ends_with("Creating " + spelled(row.imageWord) + "...\r\n" + spelled(row.refusal) + "\r\n"))
            << run.output;
        EXPECT_EQ(Files(dir), before);
    }
}

}  // namespace
