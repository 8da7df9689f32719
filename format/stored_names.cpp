// Trimming, showing and making safe the stored names.
#include "stored_names.h"

#include <algorithm>

#include "hex_text.h"
#include "name_match.h"

namespace vlxformat {
namespace {

// Stored names are turned into text for people, into file names for extraction and into keys for
// comparison, and are tested for what a lookup or a rebuild can take. The functions work on copies
// or views and leave the given name alone. SafeFileName is the one with steps whose order matters,
// and it leans on the device check of the name rules.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Characters Windows refuses in a name, and the path separators of both systems.
constexpr const char* WindowsRefused = "<>:\"/\\|?*";

// Windows drops trailing dots and spaces when it opens a name.
bool IsDroppedAtEnd(char c) { return c == '.' || c == ' '; }

}  // namespace

std::string ShownName(std::string_view name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char ch = name[i];
        auto c = static_cast<unsigned char>(ch);
        // A backslash is itself unless an x follows, where it would read as the start of an escape.
        bool escapeLike = ch == '\\' && i + 1 < name.size() && name[i + 1] == 'x';
        // The bytes \x41 written out as four plain characters come out as \x5Cx41, so they differ
        // from a real byte 0x41, which is shown as "A".
        if (c >= 0x20 && c < 0x7F && !escapeLike) {
            shown += ch;
        } else {
            shown += "\\x" + vlxformat::HexByte(c);
        }
    }
    return shown;
}

std::string LookupProblem(std::string_view name) {
    // The first problem found is the one returned, so a name with both "/" and ":" is reported for
    // its "/".
    if (name.find('/') != std::string_view::npos) {
        return "holds \"/\", which a game takes as part of the name (a build list written with forward slashes?)";
    }
    if (name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
        return "holds a path separator (\":\" or \"\\\"), which vlxbuild never stores";
    }
    if (std::ranges::any_of(name, [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
        return "holds control bytes";
    }
    return {};
}

SafeName SafeFileName(std::string_view name) {
    SafeName safe;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        bool unsafe = IsControl(c) || c > 0x7E || std::string_view(WindowsRefused).find(ch) != std::string_view::npos;
        safe.fileName += unsafe ? '_' : ch;
        safe.replaced = safe.replaced || unsafe;
    }
    // Also the empty name: a directory entry cannot be called "", "." or "..".
    if (safe.fileName.empty()) safe.fileName = "_";
    // Walks back from the end until another character stops it, so "A.." becomes "A__" and ".."
    // becomes "__". Running before the device check means "NUL." is already "NUL_" there and gets
    // no second underscore.
    for (std::size_t at = safe.fileName.size(); at > 0 && IsDroppedAtEnd(safe.fileName[at - 1]); --at) {
        safe.fileName[at - 1] = '_';
        safe.replaced = true;
    }
    std::size_t device = DeviceNameLength(safe.fileName);
    if (device > 0) {
        // The underscore goes before the dot, since one after the extension would leave the device
        // name standing: "aux.c" becomes "aux_.c".
        safe.fileName.insert(device, 1, '_');
        safe.replaced = true;
    }
    // Catches the empty name, which became "_" without any byte being replaced.
    safe.replaced = safe.replaced || safe.fileName != name;
    return safe;
}

std::string SystemFoldedName(std::string_view name) {
    while (!name.empty() && IsDroppedAtEnd(name.back())) name.remove_suffix(1);
    return vlxformat::FoldedName(name);
}

bool IsShortName(std::string_view name) {
    // The first dot splits the name, so a second one lands in the extension, where the character
    // test refuses it: "a.b.c" is not short.
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string_view::npos && extension.empty()) return false;
    auto valid = [](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
               std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
    };
    return std::ranges::all_of(base, valid) && std::ranges::all_of(extension, valid);
}

// An overlong name fails because packing cuts it: "LONGNAMES.CHR" packs as "LONGNAME.CHR", though
// it does match that stored name.
bool RebuildsAs(std::string_view fileName, const vlxformat::PackedName& name) { return vlxformat::MakePackedName(fileName) == name; }

}  // namespace vlxformat
