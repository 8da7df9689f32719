// The command line: --help, --version, the command word, its options and operands.
#include "command_line.h"

#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>

#include "command_io.h"
#include "integer_text.h"
#include "options.h"

#ifndef VLXINFO_VERSION
// Turns the words of the command line into a command with its options, checks them against two
// tables, and runs the command. RunVlxInfo hands the words to ParseWords, which finds the
// command's rule, walks the remaining words with OptionParser and lets Set store each accepted
// option. A bit mask in the rule decides which options the command takes. ParseWords gives either
// a rule to run or a status to end with, so a usage error is answered before any command starts.
#define VLXINFO_VERSION "unknown"
#endif

namespace vlxinfo {
using namespace support;
namespace {

// Each value is also a bit position in the masks Takes builds, so it must stay below the number of
// bits in unsigned; Version, the last, is 11.
enum OptionId { Offset, Json, Svg, Force, Show, Pack, Directory, Output, Levels, For, Help, Version };

// The options of every command; a command takes those of its mask. The table gives their parsing
// and the option lines of --help.
constexpr OptionRule OptionTable[] = {
    ValueOption(Offset, 0, "offset", "N",
                "the image starts at byte N of the file ($ and hexadecimal digits, or decimal; auto: the only one find sees)"),
    FlagOption(Json, 0, "json", "the same as one JSON document"),
    FlagOption(Force, 0, "force", "replace files that exist in DIR"),
    ValueOption(Show, 0, "show", "N", "print the board of level N"),
    ValueOption(Pack, 0, "pack", "FILE", "write the levels as one level pack that lvlcarve carves into the same files"),
    ValueOption(Directory, 'C', {}, "DIR", "take the build list and its lines from DIR, where vlxbuild will run"),
    ValueOption(Output, 'o', {}, "FILE", "write the rule to FILE, replacing it only once the rule is complete"),
    ValueOption(For, 0, "for", "READER", "write the rule for make or ninja alone, which reads names the other cannot"),
    ValueOption(Svg, 0, "svg", "FILE"),
    FlagOption(Levels, 0, "levels"),
    FlagOption(Help, 'h', "help"),
    FlagOption(Version, 0, "version"),
};
// The width OptionHelp lays its lines out with; the "-" line in HelpText is padded by hand and
// does not follow a change here.
constexpr std::size_t HelpColumn = 10;

const std::string& HelpText() {
    // Built at the first call, since OptionHelp joins its lines at run time; later calls return
    // the same string.
    static const std::string text =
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
        "  find     where images and joined level files lie inside a larger file\n"
        "\n" +
        OptionHelp(OptionTable, HelpColumn) +
        "  -           for IMAGE or JOINED (one side of diff): standard input\n"
        "\n"
        "Exit status: 0 ok, 1 a check found problems, 2 usage or an input that cannot be read.\n"
        "diff: 0 the same, 1 different, 2 trouble.\n";
    return text;
}

// Takes({Offset, Json}) is 1 << 0 | 1 << 1, which is 3. Naming an option twice changes nothing.
constexpr unsigned Takes(std::initializer_list<OptionId> ids) {
    unsigned mask = 0;
    for (OptionId option : ids) mask |= 1u << option;
    return mask;
}

// What one command accepts. Both operand limits are inclusive and leave out the command word
// itself; run is called once the options and the operand count have been checked.
struct CommandRule {
    std::string_view name;
    std::size_t minOperands;
    std::size_t maxOperands;
    unsigned options;  // Takes(...)
    int (*run)(const Options&, Io&);
};

// SIZE_MAX leaves the names after extract's DIR without a limit. Help and Version stand in no
// mask: ParseWords answers help itself, and --version after a command word is an unknown option.
constexpr CommandRule Commands[] = {
    {"list", 1, 1, Takes({Offset, Json}), RunList},
    {"map", 1, 1, Takes({Offset, Svg, Json}), RunMap},
    {"extract", 2, SIZE_MAX, Takes({Offset, Force}), RunExtract},
    {"check", 1, 2, Takes({Offset, Directory, Json}), RunCheck},
    {"deps", 2, 2, Takes({Directory, Output, Levels, For}), RunDeps},
    {"levels", 1, 2, Takes({Offset, Show, Json, Force, Pack}), RunLevels},
    {"cat", 2, 2, Takes({Offset}), RunCat},
    {"diff", 2, 2, Takes({Offset, Json}), RunDiff},
    {"find", 1, 1, Takes({Json}), RunFind},
};

// vlxpatch's integer syntax, without the leading spaces it lets through: a value is one word.
std::optional<std::int64_t> NumberWord(const std::string& word) {
    // The empty test has to come first, as front() needs a character.
    if (word.empty() || word.front() == ' ') return std::nullopt;
    // The value has to fit a signed 32-bit integer; it is widened on return, to the type the
    // options hold.
    std::optional<std::int32_t> value = TextToCount(word);
    if (!value) return std::nullopt;
    return *value;
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// Help that was asked for goes to standard output with status 0, unlike Io::Usage, which writes to
// standard error and gives 2.
int PrintHelp(Io& io) {
    io.Text(UsageText);
    io.Text("\n");
    io.Text(HelpText());
    return io.Finish(StatusOk);
}

// The command and its options, or the status to end with.
struct Parsed {
    // Null exactly when status is set, so status must be tested before the rule is used.
    const CommandRule* rule = nullptr;
    std::optional<int> status;
};

// Sets one option the command takes; a status when its value is no number.
std::optional<int> Set(const OptionRule& rule, const std::string& value, Options& options, Io& io) {
    // Flags and text values end inside the switch; Offset and Show fall out of it to be read as
    // numbers. A new option needs its own case, or its value would be taken for a number and
    // stored in show.
    switch (rule.id) {
    case Json: options.json = true; return std::nullopt;
    case Force: options.force = true; return std::nullopt;
    case Levels: options.levels = true; return std::nullopt;
    case Svg: options.svg = value; return std::nullopt;
    case Pack: options.pack = value; return std::nullopt;
    case Directory: options.directory = value; return std::nullopt;
    case Output: options.output = value; return std::nullopt;
    case For: options.ruleFor = value; return std::nullopt;
    default: break;
    }
    // The word "auto" is accepted for --offset alone; "--show auto" goes on to the number check
    // and is refused.
    if (rule.id == Offset && value == "auto") {
        options.offsetAuto = true;
        return std::nullopt;
    }
    std::optional<std::int64_t> number = NumberWord(value);
    if (!number) return io.Usage("'" + value + "' is not a valid number for " + OptionName(rule));
    (rule.id == Offset ? options.offset : options.show) = number;
    return std::nullopt;
}

Parsed ParseWords(const std::vector<std::string>& words, Options& options, Io& io) {
    // Counts as help only when it is the single word; with more words after it, "--help" is looked
    // up as a command and refused.
    if (words.size() == 1 && IsHelp(words[0])) return {nullptr, PrintHelp(io)};
    if (words.size() == 1 && words[0] == "--version") {
        // The two literals are joined by the preprocessor's output, so VLXINFO_VERSION has to be
        // defined as a quoted string.
        io.Line("vlxinfo " VLXINFO_VERSION);
        return {nullptr, io.Finish(StatusOk)};
    }
    if (words.empty()) return {nullptr, io.Usage("no command")};
    const CommandRule* rule = nullptr;
    // The names in the table differ, so at most one rule matches and the loop needs no early end.
    for (const CommandRule& command : Commands) {
        if (command.name == words[0]) rule = &command;
    }
    if (rule == nullptr) return {nullptr, io.Usage("unknown command '" + words[0] + "'")};
    options.command = words[0];
    // Prints at once and gives StatusFailed. It reads options.command, which is why that is set
    // before the walk.
    auto unknown = [&](const std::string& name) { return io.Usage("unknown option '" + name + "' for " + options.command); };
    // Skips the command word; words is known not to be empty here, so subspan(1) is valid even
    // when nothing follows.
    OptionParser parser(OptionTable, std::span(words).subspan(1));
    for (OptionEvent event; parser.Next(event);) {
        // The null test guards the events that come without a rule. For cat the mask is 1 and the
        // bit of Json is 2, so 1 & 2 is 0 and "cat --json" is refused.
        bool takes = event.rule != nullptr && (rule->options & (1u << event.rule->id)) != 0;
        switch (event.kind) {
        case OptionEventKind::Operand: options.operands.push_back(event.value); continue;
        // Also after a command word, as "vlxinfo list --help".
        case OptionEventKind::Option:
            // Has to come before the mask test, as no command's mask holds Help.
            if (event.rule->id == Help) return {nullptr, PrintHelp(io)};
            if (!takes) return {nullptr, unknown(event.name)};
            if (std::optional<int> status = Set(*event.rule, event.value, options, io)) return {nullptr, status};
            continue;
        case OptionEventKind::Unknown: return {nullptr, unknown(event.name)};
        case OptionEventKind::MissingValue:
            // An option of another command is called unknown here, not short of a value, so the
            // message does not suggest that a value would make it work.
            return {nullptr, takes ? io.Usage("option '" + event.name + "' needs a value") : unknown(event.name)};
        case OptionEventKind::UnwantedValue:
            return {nullptr, takes ? io.Usage("option '" + event.name + "' takes no value") : unknown(event.name)};
        }
    }
    // Of the commands, deps alone takes these two options, so the check needs no look at the
    // command.
    if (options.levels && options.directory) {
        return {nullptr, io.Usage("-C does not go with --levels (DIR is where lvlmerge runs)")};
    }
    // The option is taken by levels alone, whose second operand is DIR, so more than one operand
    // means a directory was given as well.
    if (options.pack && (options.json || options.show || options.force || options.operands.size() > 1)) {
        return {nullptr, io.Usage("--pack does not go with DIR, --show, --json or --force")};
    }
    // Checked after the whole walk, since options and operands may be mixed. For levels, no
    // operand is "missing" and three are "too many"; one or two pass.
    if (options.operands.size() < rule->minOperands || options.operands.size() > rule->maxOperands) {
        return {nullptr, io.Usage(options.operands.size() < rule->minOperands ? "missing operand for " + options.command
                                                                              : "too many operands for " + options.command)};
    }
    return {rule, std::nullopt};
}

}  // namespace

int RunVlxInfo(const std::vector<std::string>& words, std::FILE* out, std::FILE* err, bool outClosed) {
    Io io(out, err, outClosed);
    Options options;
    Parsed parsed = ParseWords(words, options, io);
    // Past this line rule is not null.
    if (parsed.status) return *parsed.status;
    try {
        // The options live in this function, so a command may keep references to them for as long
        // as it runs.
        return parsed.rule->run(options, io);
    } catch (const std::bad_alloc&) {
        // Memory is bounded by the inputs, but a system may give less: one line, as any input that
        // cannot be read.
        return io.Finish(io.Error(options.operands.empty() ? "vlxinfo" : options.operands[0], "out of memory"));
    }
}

}  // namespace vlxinfo
