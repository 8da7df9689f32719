// Dependency rules that GNU make and ninja (a depfile) both read back as written, or one of them
// alone: every character the reader takes specially is escaped, and a name it cannot read as written
// is refused, never written as something that runs a command, names other files or goes stale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlxinfo {

// Who reads the rule: both (the default), or one of them, which can hold names the other cannot.
enum class RuleReader { Both, Make, Ninja };

// "make and ninja", "make" or "ninja", for messages.
std::string_view ReaderWords(RuleReader reader);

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
// For make alone: control bytes other than tab, CR and LF, and " & ' < > ^ ` are taken, "*", "?"
// and a "[" before a "]" get a backslash (make's wildcard; a name without a backslash of its own);
// refused besides: "|" (make's order-only prerequisites) and a "&" at the end (grouped targets).
// For ninja alone: only what ninja cannot read is refused (control bytes, ninja's stops and ";", a
// backslash before "$" or at the end, a ":" at the end); a backslash before "#" or ":" is doubled.
// The name "." (the current directory) is taken by both.
RuleName EscapedRuleName(std::string_view name, RuleReader reader = RuleReader::Both);

struct RuleRefusal {
    std::string name;
    std::string reason;
};

// "TARGET: first \\\n  second ...", then an empty rule "NAME:" for each of the prerequisites from
// emptyFrom on, so that make does not stop when one is removed with its list line ("." gets
// none). Names held twice are written once. False, with every refused name, when any cannot be
// written.
bool DependencyRule(std::string_view target, const std::vector<std::string>& prerequisites, std::size_t emptyFrom,
                    RuleReader reader, std::string& rule, std::vector<RuleRefusal>& refused);

}  // namespace vlxinfo
