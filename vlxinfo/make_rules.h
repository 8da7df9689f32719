// Dependency rules that GNU make and ninja (a depfile) both read back as written: every character
// either reads specially is escaped, and a name that one of them cannot read as written is refused,
// never written as something that runs a command, names other files or goes stale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlxinfo {

struct RuleName {
    std::string text;     // the name as the rule holds it; empty when refused
    std::string refusal;  // why neither form can hold the name, or empty
};

// "$" becomes "$$", "#" "\#", ":" "\:", a space "\ " (the backslashes before it doubled).
// Refused: NUL and control bytes; ";" (make has no escape for it); the characters at which ninja
// ends a name whatever precedes it (" & ' * < > ? ^ ` |); "=" (a variable assignment for make);
// "%" (a pattern in make's targets, no escape in ninja); "[...]" (make's wildcard, no escape in
// ninja); a leading "~" (make's home directory); "a(b)" (make's archive member); a name of the
// top directory that begins with "." (make's special targets and suffix rules); a backslash before
// "#", ":", "$" or at the end; a space at the end (make drops it); a ":" at the end (ninja takes
// it as the end of a target).
RuleName EscapedRuleName(std::string_view name);

struct RuleRefusal {
    std::string name;
    std::string reason;
};

// "TARGET: first \\\n  second ...", then an empty rule "NAME:" for each of the prerequisites from
// emptyFrom on, so that make does not stop when one is removed with its list line. Names held
// twice are written once. False, with every refused name, when any cannot be written.
bool DependencyRule(std::string_view target, const std::vector<std::string>& prerequisites, std::size_t emptyFrom,
                    std::string& rule, std::vector<RuleRefusal>& refused);

}  // namespace vlxinfo
