// The names stored in an image's directory, seen from outside: for people, for the file system,
// and for a game that looks files up by name.
#pragma once

#include <string>
#include <string_view>

#include "build_list.h"

namespace vlxinfo {

// The base name and the extension with their filling spaces taken off: "TILES   .CHR" is "TILES.CHR".
std::string TrimmedName(const vlxbuild::PackedName& name);

// The name for a line of text: printable ASCII as it is, every other byte as \xNN.
std::string ShownName(std::string_view name);

// Why a game cannot look the name up ("/", ":", "\" or control bytes in it), or empty when it can.
std::string LookupProblem(std::string_view name);

struct SafeName {
    std::string fileName;   // a single path component, never "." or "..", never empty
    bool replaced = false;  // some bytes were replaced by "_"
};
// The name under which extract writes an entry: bytes that could leave the directory, name a
// device or upset a build list ("/", "\", ":", control bytes, bytes above 126) become "_", and a
// name of dots alone or an empty one becomes underscores.
SafeName SafeFileName(std::string_view name);

// True when a build list line holding fileName makes vlxbuild store exactly this name.
bool RebuildsAs(std::string_view fileName, const vlxbuild::PackedName& name);

}  // namespace vlxinfo
