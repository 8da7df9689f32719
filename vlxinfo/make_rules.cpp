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
    while (name.size() > 2 && name.starts_with("./")) {
        name.remove_prefix(2);
        while (name.starts_with('/')) name.remove_prefix(1);
    }
    return name;
}

std::string Refusal(std::string_view name) {
    if (name.empty()) return "is empty";
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        auto byte = static_cast<unsigned char>(c);
        if (c == '\0') return "holds a NUL byte, at which every file name ends";
        if (byte < 0x20 || byte == 0x7F) {
            return "holds the control byte " + Quoted(c) + ", which ninja does not read in a name";
        }
        if (c == ';') return "holds \";\", which make takes as the start of a command (it has no escape for it)";
        if (NinjaStops.find(c) != std::string_view::npos) {
            return "holds " + Quoted(c) + ", at which ninja ends a name in a dependency file";
        }
        if (c == '=') return "holds \"=\", which turns a make rule into a variable assignment";
        if (c == '%') return "holds \"%\", which make takes as a pattern in a target, and ninja has no escape for it";
        if (c == '[' && name.find(']', i) != std::string_view::npos) {
            return "holds \"[...]\", which make expands as a wildcard, and ninja has no escape for it";
        }
        if (c == '\\') {
            if (i + 1 == name.size()) return "ends with \"\\\", which make and ninja read as a line end";
            char next = name[i + 1];
            if (next == '#' || next == ':' || next == '$') {
                return "holds \"\\\" before " + Quoted(next) + ", which make and ninja read differently";
            }
        }
    }
    if (name.back() == ' ') return "ends with a space, which make drops";
    if (name.back() == ':') return "ends with \":\", which ninja reads as the end of a target, escaped or not";
    if (name.front() == '~') return "begins with \"~\", which make expands as a home directory";
    if (IsArchiveForm(name)) return "has the form \"a(b)\", which make takes as a member of an archive";
    std::string_view seen = WithoutDotSlash(name);
    if (seen.starts_with('.') && seen.find('/') == std::string_view::npos) {
        return "begins with \".\" and has no directory, so make may take it as a special target (.IGNORE, ...) or a "
               "suffix rule";
    }
    return {};
}

}  // namespace

RuleName EscapedRuleName(std::string_view name) {
    RuleName result;
    result.refusal = Refusal(name);
    if (!result.refusal.empty()) return result;
    std::size_t backslashes = 0;
    for (char c : name) {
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

bool DependencyRule(std::string_view target, const std::vector<std::string>& prerequisites, std::size_t emptyFrom,
                    std::string& rule, std::vector<RuleRefusal>& refused) {
    refused.clear();
    rule.clear();
    auto escaped = [&](std::string_view name) {
        RuleName written = EscapedRuleName(name);
        if (!written.refusal.empty()) refused.push_back({std::string(name), written.refusal});
        return written.text;
    };
    rule = escaped(target) + ":";
    std::set<std::string_view> seen;
    bool first = true;
    std::vector<std::string> empty;
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        if (!seen.insert(prerequisites[i]).second) continue;
        std::string text = escaped(prerequisites[i]);
        rule += (first ? " " : " \\\n  ") + text;
        first = false;
        if (i >= emptyFrom) empty.push_back(text);
    }
    rule += "\n";
    for (const std::string& text : empty) rule += "\n" + text + ":\n";
    if (refused.empty()) return true;
    rule.clear();
    return false;
}

}  // namespace vlxinfo
