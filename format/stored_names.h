// The names stored in an image's directory, seen from outside: for people, for the file system,
// and for a game that looks files up by name.
#pragma once

#include <string>
#include <string_view>

#include "packed_name.h"

namespace vlxformat {

// The name for a line of text: printable ASCII as it is, every other byte as \xNN, and a backslash
// as \x5C where an x follows it (elsewhere it cannot be taken for an escape), so a reader can tell
// every byte back and no byte moves a terminal's cursor.
std::string ShownName(std::string_view name);

// Why a game cannot look the name up ("/", ":", "\" or control bytes in it), or empty when it can.
std::string LookupProblem(std::string_view name);

struct SafeName {
    std::string fileName;   // a single path component, never "." or "..", never empty
    bool replaced = false;  // some bytes were replaced by "_"
};
// The name under which extract writes an entry, the same on every system and a regular file on
// each: bytes that could leave the directory, that Windows refuses or that upset a build list
// (control bytes, bytes above 126, < > : " / \ | ? *) become "_", and so do trailing dots and spaces
// (which Windows drops, so "A." would be "A"); a name of dots alone or an empty one becomes
// underscores; a device name (CON, PRN, AUX, NUL, CLOCK$, CONIN$, CONOUT$, COM0 to COM9, LPT0 to
// LPT9, in any case, alone or before a dot) gets "_" after it: "NUL.TXT" is "NUL_.TXT".
SafeName SafeFileName(std::string_view name);

// The name as the file systems compare names: ASCII letters in upper case (FoldedName),
// trailing dots and spaces dropped (Windows drops them when it opens a name). Names with one fold are
// one file somewhere.
std::string SystemFoldedName(std::string_view name);

// A valid 8.3 name (one to eight characters, then at most a dot and one to three, of the characters
// that short names are made of, in either case): Windows gives it no short name of another spelling.
bool IsShortName(std::string_view name);

// True when a build list line holding fileName makes vlxbuild store exactly this name.
bool RebuildsAs(std::string_view fileName, const vlxformat::PackedName& name);

}  // namespace vlxformat
