// Command-line options of the tools of our own, from one table: the parsing (GNU style), the
// errors it finds and the option lines of --help.
//   -9v        joined short options
//   -C DIR     a short option's value, also joined (-CDIR)
//   --name=V   a long option's value, or the next word (--name V)
//   --verb     with LongNames::Starts, a long option by a start of its name no other shares
//   --         ends the options; "-" alone is an operand
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct OptionRule {
    int id = 0;                  // what the tool knows the option by
    char shortName = 0;          // 0: none
    std::string_view longName;   // without "--"; empty: none
    bool takesValue = false;
    std::string_view valueName;  // in the help: "--offset N"
    std::string_view help;       // empty: not in the option lines of --help
    std::string_view label;      // the left column of its help line, when not the names
};

// The rows of a table: an option without a value, and one with.
constexpr OptionRule FlagOption(int id, char shortName, std::string_view longName, std::string_view help = {},
                                std::string_view label = {}) {
    OptionRule rule;
    rule.id = id, rule.shortName = shortName, rule.longName = longName, rule.help = help, rule.label = label;
    return rule;
}
constexpr OptionRule ValueOption(int id, char shortName, std::string_view longName, std::string_view valueName,
                                 std::string_view help = {}) {
    OptionRule rule = FlagOption(id, shortName, longName, help);
    rule.takesValue = true, rule.valueName = valueName;
    return rule;
}

enum class OptionEventKind {
    Option,         // rule, and value when it takes one
    Operand,        // value
    Unknown,        // name: "-x" or "--name"
    MissingValue,   // rule: the last word takes a value it does not have
    UnwantedValue,  // rule: "--name=V" for an option that takes none
};

struct OptionEvent {
    OptionEventKind kind = OptionEventKind::Operand;
    const OptionRule* rule = nullptr;
    std::string name;   // the option as written, without "=V"
    std::string word;   // the whole word it came from
    std::string value;
};

// Whether a long option is known by its whole name only, or also by a start of it that no other
// option's name shares (--verb for --verbose, as GNU getopt_long takes them).
enum class LongNames { Whole, Starts };

// The words in order; each call gives the next option, operand or error.
class OptionParser {
public:
    OptionParser(std::span<const OptionRule> rules, std::span<const std::string> words,
                 LongNames longNames = LongNames::Whole)
        : rules_(rules), words_(words), longNames_(longNames) {}
    bool Next(OptionEvent& event);

private:
    const OptionRule* Short(char letter) const;
    const OptionRule* Long(std::string_view name) const;
    bool NextLetter(OptionEvent& event);

    std::span<const OptionRule> rules_;
    std::span<const std::string> words_;
    LongNames longNames_;
    std::size_t word_ = 0;
    std::size_t letter_ = 0;  // inside a word of joined short options, the next letter's place
    bool ended_ = false;      // after "--"
};

// "-x" or "--name": how an option is written, the long form when it has one.
std::string OptionName(const OptionRule& rule);

// One line per rule with help: two blanks, the left column ("-c, --stdout", "--offset N", or the
// label) padded to width, two blanks, the help.
std::string OptionHelp(std::span<const OptionRule> rules, std::size_t width);

}  // namespace support
