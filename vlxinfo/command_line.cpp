// The command line: --help, --version, the command word, its options and operands.
#include "command_line.h"

#include <cstdint>

#include "command_io.h"
#include "integer_text.h"

#ifndef VLXINFO_VERSION
#define VLXINFO_VERSION "unknown"
#endif

namespace vlxinfo {

namespace {

constexpr const char* HelpText =
    "Shows what a VLX image or a joined level file holds.\n"
    "\n"
    "  list     the directory: offset, bank, stored size and length of every file\n"
    "  map      the bank map: one bar of 256-byte cells per 16 KiB bank (--svg FILE: as SVG)\n"
    "  extract  every file into DIR with BUILD.LST, from which vlxbuild builds the image again\n"
    "           (NAME...: only the entries of these names, without BUILD.LST)\n"
    "  check    the image against the format, and against a build list when one is given\n"
    "  deps     the files a build list names, as a rule for TARGET that make and ninja read\n"
    "           (--levels DIR: the files lvlmerge joins in DIR)\n"
    "  levels   every level of a joined level file, unpacked and checked (DIR: write them out)\n"
    "  cat      one file of an image, by NAME, as bytes on standard output\n"
    "  diff     what changed between two images, or two joined level files\n"
    "\n"
    "  --offset N  the image starts at byte N of the file ($ and hexadecimal digits, or decimal)\n"
    "  --json      the same as one JSON document\n"
    "  --force     replace files that exist in DIR\n"
    "  --show N    print the board of level N\n"
    "  -C DIR      take the build list and its lines from DIR, where vlxbuild will run\n"
    "  -o FILE     write the rule to FILE, replacing it only once the rule is complete\n"
    "  -           for IMAGE or JOINED (one side of diff): standard input\n"
    "\n"
    "Exit status: 0 ok, 1 a check found problems, 2 usage or an input that cannot be read.\n"
    "diff: 0 the same, 1 different, 2 trouble.\n";


struct CommandRule {
    std::string_view name;
    std::size_t minOperands;
    std::size_t maxOperands;
    std::string_view options;  // the options it takes, each between spaces
};

constexpr CommandRule Commands[] = {
    {"list", 1, 1, " --offset --json "},  {"map", 1, 1, " --offset --svg "},
    {"extract", 2, SIZE_MAX, " --offset --force "}, {"check", 1, 2, " --offset -C "},
    {"deps", 2, 2, " -C -o --levels "},    {"levels", 1, 2, " --show --json --force "},
    {"cat", 2, 2, " --offset "},           {"diff", 2, 2, " --json "},
};

// vlxpatch's integer syntax, without the leading spaces it lets through: a value is one word.
std::optional<std::int64_t> NumberWord(const std::string& word) {
    if (word.empty() || word.front() == ' ') return std::nullopt;
    std::optional<std::int32_t> value = TextToCount(word);
    if (!value) return std::nullopt;
    return *value;
}

// Gives -1 to go on, or the status to end with.
bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

int Help(Io& io) {
    io.Text(UsageText);
    io.Text("\n");
    io.Text(HelpText);
    return io.Finish(StatusOk);
}

int ParseWords(const std::vector<std::string>& words, Options& options, Io& io) {
    if (words.size() == 1 && IsHelp(words[0])) return Help(io);
    if (words.size() == 1 && words[0] == "--version") {
        io.Line("vlxinfo " VLXINFO_VERSION);
        return io.Finish(StatusOk);
    }
    if (words.empty()) return io.Usage("no command");
    const CommandRule* rule = nullptr;
    for (const CommandRule& command : Commands) {
        if (command.name == words[0]) rule = &command;
    }
    if (rule == nullptr) return io.Usage("unknown command '" + words[0] + "'");
    options.command = words[0];
    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            options.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Also after a command word, as "vlxinfo list --help".
        if (IsHelp(word)) return Help(io);
        std::optional<std::string> value;
        if (std::size_t equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        if (rule->options.find(" " + word + " ") == std::string_view::npos) {
            return io.Usage("unknown option '" + word + "' for " + options.command);
        }
        bool flag = word == "--json" || word == "--force" || word == "--levels";
        if (flag) {
            if (value) return io.Usage("option '" + word + "' takes no value");
            (word == "--json" ? options.json : word == "--force" ? options.force : options.levels) = true;
            continue;
        }
        if (!value) {
            if (i + 1 == words.size()) return io.Usage("option '" + word + "' needs a value");
            value = words[++i];
        }
        if (word == "--svg" || word == "-C" || word == "-o") {
            (word == "--svg" ? options.svg : word == "-C" ? options.directory : options.output) = *value;
            continue;
        }
        std::optional<std::int64_t> number = NumberWord(*value);
        if (!number) return io.Usage("'" + *value + "' is not a valid number for " + word);
        (word == "--offset" ? options.offset : options.show) = number;
    }
    if (options.levels && options.directory) return io.Usage("-C does not go with --levels (DIR is where lvlmerge runs)");
    if (options.operands.size() < rule->minOperands || options.operands.size() > rule->maxOperands) {
        return io.Usage(options.operands.size() < rule->minOperands ? "missing operand for " + options.command
                                                                    : "too many operands for " + options.command);
    }
    return -1;
}

}  // namespace

int RunVlxInfo(const std::vector<std::string>& words, std::FILE* out, std::FILE* err, bool outClosed) {
    Io io(out, err, outClosed);
    Options options;
    if (int status = ParseWords(words, options, io); status >= 0) return status;
    if (options.command == "list") return RunList(options, io);
    if (options.command == "map") return RunMap(options, io);
    if (options.command == "extract") return RunExtract(options, io);
    if (options.command == "check") return RunCheck(options, io);
    if (options.command == "deps") return RunDeps(options, io);
    if (options.command == "cat") return RunCat(options, io);
    if (options.command == "diff") return RunDiff(options, io);
    return RunLevels(options, io);
}


}  // namespace vlxinfo
