// Escaping and refusing names for make and ninja; the rule with its empty rules.
#include "make_rules.h"

#include <set>

#include "stored_names.h"

namespace vlxinfo {

using namespace vlxformat;

namespace {

// Where ninja's depfile reader ends a name, whatever precedes the character.
constexpr std::string_view NinjaStops = "\"&'*<>?^`|";

std::string Quoted(char c) { return "\"" + ShownName(std::string_view(&c, 1)) + "\""; }

// make takes "lib(member)" as a member of an archive, "(member)" too (and runs ar for it): any name
// that ends with ")" after a "(".
bool IsArchiveForm(std::string_view name) { return name.back() == ')' && name.find('(') != std::string_view::npos; }

// make drops leading "./" (and the slashes after it) from a name before it looks at it.
std::string_view WithoutDotSlash(std::string_view name) {
    // A name of exactly "./" stays whole, and the loop takes repeats: "././/.x" becomes ".x".
    while (name.size() > 2 && name.starts_with("./")) {
        name.remove_prefix(2);
        while (name.starts_with('/')) name.remove_prefix(1);
    }
    return name;
}

// make expands these as a wildcard; a backslash before each keeps them as they are.
bool IsMakeWildcard(std::string_view name, std::size_t i) {
    // A "[" counts only with a "]" somewhere after it: "a[1" holds no wildcard, while in "a[1]"
    // the "[" does and the "]" does not.
    return name[i] == '*' || name[i] == '?' || (name[i] == '[' && name.find(']', i) != std::string_view::npos);
}

// Called for control bytes other than NUL, which Refusal has turned away before. An empty result
// means that make alone takes the byte, and Refusal then goes on with its other checks.
std::string ControlRefusal(char c, RuleReader reader) {
    if (reader != RuleReader::Make) return "holds the control byte " + Quoted(c) + ", which ninja does not read in a name";
    if (c == '\t') return "holds a tab, which make takes as a space between names";
    if (c == '\r') return "holds a carriage return, which make drops before a line end";
    if (c == '\n') return "holds a line end, which ends the rule";
    return {};
}

// Gives the first reason found, or an empty string when the name can be written. The empty name
// has to go first, since the checks after the loop call front() and back().
std::string Refusal(std::string_view name, RuleReader reader) {
    if (name.empty()) return "is empty";
    // The current directory, a prerequisite where a lookup searched it: no special target of make.
    if (name == ".") return {};
    // Both sets the two flags, so a name meant for both readers has to pass the rules of each.
    const bool make = reader != RuleReader::Ninja;
    const bool ninja = reader != RuleReader::Make;
    bool wildcard = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        auto byte = static_cast<unsigned char>(c);
        if (c == '\0') return "holds a NUL byte, at which every file name ends";
        if (byte < 0x20 || byte == 0x7F) {
            if (std::string reason = ControlRefusal(c, reader); !reason.empty()) return reason;
        }
        if (c == ';') {
            return make ? "holds \";\", which make takes as the start of a command (it has no escape for it)"
                        : "holds \";\", at which ninja ends a name in a dependency file";
        }
        if (ninja && NinjaStops.find(c) != std::string_view::npos) {
            return "holds " + Quoted(c) + ", at which ninja ends a name in a dependency file";
        }
        // Reached with "|" for make alone: NinjaStops holds it too, so the check above has already
        // refused it for the other readers.
        if (make && c == '|') return "holds \"|\", which make takes as the start of order-only prerequisites";
        if (make && c == '=') return "holds \"=\", which turns a make rule into a variable assignment";
        if (make && c == '%') {
            return "holds \"%\", which make takes as a pattern in a target" +
                   std::string(ninja ? ", and ninja has no escape for it" : "");
        }
        // Only Both refuses here. Make alone gets a backslash before the "[" in EscapedRuleName,
        // and ninja alone gets the name as it stands. "*" and "?" need no such check, being among
        // NinjaStops.
        if (reader == RuleReader::Both && c == '[' && name.find(']', i) != std::string_view::npos) {
            return "holds \"[...]\", which make expands as a wildcard, and ninja has no escape for it";
        }
        // Only noted here and judged after the loop, because the backslash that clashes with the
        // wildcard may stand before or after it, as in "a*b\c".
        wildcard = wildcard || (reader == RuleReader::Make && IsMakeWildcard(name, i));
        if (c == '\\') {
            // This return also keeps the look at name[i + 1] below inside the name.
            if (i + 1 == name.size()) return "ends with \"\\\", which make and ninja read as a line end";
            char next = name[i + 1];
            // Ninja alone passes "\#" and "\:", and EscapedRuleName then puts its own backslash
            // before the "#" or ":", which makes two. A backslash before another character, as in
            // "a\b", goes through unchanged.
            if (next == '$' || (make && (next == '#' || next == ':'))) {
                return "holds \"\\\" before " + Quoted(next) + ", which " +
                       (reader == RuleReader::Both ? "make and ninja read differently"
                                                   : std::string(ReaderWords(reader)) + " does not read as written");
            }
        }
    }
    if (wildcard && name.find('\\') != std::string_view::npos) {
        return "holds \"\\\" and a wildcard (* ? [...]), which make's wildcard reads as an escape";
    }
    if (make && name.back() == ' ') return "ends with a space, which make drops";
    if (ninja && name.back() == ':') return "ends with \":\", which ninja reads as the end of a target, escaped or not";
    // Only make alone gets this far with a "&", which NinjaStops refuses for the others.
    if (make && name.back() == '&') return "ends with \"&\", which make takes as grouped targets before \":\"";
    // The rules that follow are make's, so ninja alone is done here.
    if (!make) return {};
    if (name.front() == '~') return "begins with \"~\", which make expands as a home directory";
    if (IsArchiveForm(name)) return "has the form \"a(b)\", which make takes as a member of an archive";
    // Judged without its leading "./", so "./.IGNORE" is refused like ".IGNORE". A "/" in what
    // remains lets the name pass: ".dir/a" and "../a" are accepted.
    std::string_view seen = WithoutDotSlash(name);
    if (seen.starts_with('.') && seen.find('/') == std::string_view::npos) {
        return "begins with \".\" and has no directory, so make may take it as a special target (.IGNORE, ...) or a "
               "suffix rule";
    }
    return {};
}

}  // namespace

std::string_view ReaderWords(RuleReader reader) {
    switch (reader) {
    case RuleReader::Make: return "make";
    case RuleReader::Ninja: return "ninja";
    case RuleReader::Both: break;
    }
    return "make and ninja";
}

RuleName EscapedRuleName(std::string_view name, RuleReader reader) {
    RuleName result;
    result.refusal = Refusal(name, reader);
    if (!result.refusal.empty()) return result;
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // No backslash of the name itself can be present here, since Refusal turns away a name
        // that holds both a wildcard and a backslash.
        if (reader == RuleReader::Make && IsMakeWildcard(name, i)) result.text += '\\';
        if (c == ' ') {
            // 2N+1 backslashes before a space give N backslashes and the space, in both readers.
            result.text.append(backslashes + 1, '\\');
        } else if (c == '#' || c == ':') {
            result.text += '\\';
        } else if (c == '$') {
            result.text += '$';
        }
        result.text += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return result;
}

// All or nothing: a refused name does not stop the loop, so refused collects the later ones too,
// and rule comes back empty if there was one. The target must not be a view of rule, which is
// cleared before the target is read.
bool DependencyRule(std::string_view target, const std::vector<std::string>& prerequisites, std::size_t emptyFrom,
                    RuleReader reader, std::string& rule, std::vector<RuleRefusal>& refused) {
    refused.clear();
    rule.clear();
    auto escaped = [&](std::string_view name) {
        RuleName written = EscapedRuleName(name, reader);
        if (!written.refusal.empty()) refused.push_back({std::string(name), written.refusal});
        return written.text;
    };
    rule = escaped(target) + ":";
    std::set<std::string_view> seen;
    bool first = true;
    std::vector<std::string> empty;
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        // The first occurrence decides: with a, b, a and emptyFrom 1, only b gets an empty rule,
        // because a was first met before emptyFrom. The set holds views into prerequisites, which
        // must stay unchanged meanwhile.
        if (!seen.insert(prerequisites[i]).second) continue;
        std::string text = escaped(prerequisites[i]);
        rule += (first ? " " : " \\\n  ") + text;
        first = false;
        // i is the position in the list as passed, repeats included, so emptyFrom must be counted
        // the same way. The text kept is already escaped.
        if (i >= emptyFrom && prerequisites[i] != ".") empty.push_back(text);
    }
    rule += "\n";
    for (const std::string& text : empty) rule += "\n" + text + ":\n";
    if (refused.empty()) return true;
    rule.clear();
    return false;
}

}  // namespace vlxinfo
