// The demo script of the system (examples/demo.sh, or demo.bat under cmd.exe on Windows) and the
// directory it is given: a new or empty one, or one it made before, it fills; any other it refuses
// with a message and a nonzero status, and leaves exactly as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "temp_dir.h"
#include "tool_runner.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/text.h"
#endif

namespace {

namespace fs = std::filesystem;

// The demo's mark in a directory it made; demo.sh and demo.bat write the same bytes.
const std::string MarkName = ".vlxtools-demo";
const std::string MarkBytes = "Made by the vlxtools demo, which replaces this directory whole when it runs again.\r\n";

// Every file below dir with its bytes ("/" after a directory's name, so that an empty one shows).
std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    if (!fs::is_directory(dir)) {
        if (fs::exists(dir)) tree[""] = ReadFileBytes(dir);
        return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).generic_string();
        tree[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : ReadFileBytes(entry.path().string());
    }
    return tree;
}

// The example as a user has it; the script runs in its directory with out as its output directory,
// both streams in the output.
class Demo {
public:
    Demo() {
        fs::copy(SUITE_SOURCE_DIR "/examples", Path(), fs::copy_options::recursive);
        // Outputs of a run in the source tree are not part of the example.
        for (const char* made : {"demo-out", "out", "data/levels"}) fs::remove_all(Path(made));
    }
    std::string Path(const std::string& name = "") const { return dir_ / ("examples/" + name); }
    RunResult Run(const std::string& out) const {
#ifdef _WIN32
        // As the zip's demo.bat runs: cmd.exe in its directory, the programs from DEMO_BIN.
        const fs::path bin = fs::absolute(SUITE_BIN_DIR).make_preferred();
        SetEnvironmentVariableW(L"DEMO_BIN", bin.wstring().c_str());
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        return RunProgram((fs::path(system) / "cmd.exe").string(), {"/c", "demo.bat", out}, Path());
#else
        return RunProgram("/bin/sh", {"-c", "./demo.sh \"$0\" \"$1\" 2>&1", SUITE_BIN_DIR, out}, Path());
#endif
    }

private:
    TempDir dir_;
};

enum class Before { Nothing, Directory, File };

struct Case {
    const char* what;
    Before before;
    std::map<std::string, std::string> files;  // laid in the directory before the run
    bool refused;
};

void PrintTo(const Case& row, std::ostream* os) { *os << row.what; }

class DemoOutput : public testing::TestWithParam<Case> {};

TEST_P(DemoOutput, IsFilledOnlyWhenNewEmptyOrTheDemosOwn) {
    const Case& row = GetParam();
    Demo demo;
    const std::string out = demo.Path("OUT");
    if (row.before == Before::File) {
        WriteFileBytes(out, "the user's own file\n");
    } else if (row.before == Before::Directory) {
        fs::create_directory(out);
        for (const auto& [name, bytes] : row.files) {
            fs::create_directories(fs::path(out + "/" + name).parent_path());
            WriteFileBytes(out + "/" + name, bytes);
        }
    }
    const std::map<std::string, std::string> before = Tree(out);

    RunResult run = demo.Run("OUT");
    if (row.refused) {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("OUT is not an empty directory and holds no .vlxtools-demo: the demo did not make it "
                                  "and leaves it alone"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(Tree(out), before);
        return;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    const std::map<std::string, std::string> after = Tree(out);
    EXPECT_EQ(after.at(MarkName), MarkBytes);
    for (const char* result : {"levels/LEVELS.TSR", "DATA.VLX", "GAME.BIN", "HEAD.BIN"}) {
        EXPECT_TRUE(after.count(result)) << result;
    }
    // Nothing of the directory before is left: each file is gone or written anew.
    for (const auto& [name, bytes] : row.files) {
        const auto now = after.find(name);
        if (name != MarkName) {
            EXPECT_TRUE(now == after.end() || now->second != bytes) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Directories, DemoOutput,
    testing::Values(Case{"new", Before::Nothing, {}, false}, Case{"empty", Before::Directory, {}, false},
                    Case{"made by the demo before, with files added since", Before::Directory,
                         {{MarkName, MarkBytes}, {"DATA.VLX", "old"}, {"notes/todo.txt", "added"}}, false},
                    Case{"a project", Before::Directory,
                         {{"main.c", "int main(void) { return 0; }\n"}, {"art/TILES.CHR", "tiles"}}, true},
                    Case{"only a hidden file", Before::Directory, {{".git/HEAD", "ref: refs/heads/main\n"}}, true},
                    Case{"a regular file", Before::File, {}, true}),
    [](const testing::TestParamInfo<Case>& test) {
        std::string name;
        for (const char* c = test.param.what; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
