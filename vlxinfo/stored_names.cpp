// Trimming, showing and making safe the stored names.
#include "stored_names.h"

#include <algorithm>

#include "hex_text.h"

namespace vlxinfo {

namespace {

constexpr std::size_t ExtensionByte = 8;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string TrimmedName(const vlxbuild::PackedName& name) {
    std::string_view bytes(reinterpret_cast<const char*>(name.data()), name.size());
    return std::string(TrimEnd(bytes.substr(0, ExtensionByte))) + std::string(TrimEnd(bytes.substr(ExtensionByte)));
}

std::string ShownName(std::string_view name) {
    std::string shown;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += ch;
        } else {
            shown += "\\x" + HexByte(c);
        }
    }
    return shown;
}

std::string LookupProblem(std::string_view name) {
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
        bool unsafe = IsControl(c) || c > 0x7E || ch == '/' || ch == '\\' || ch == ':';
        safe.fileName += unsafe ? '_' : ch;
        safe.replaced = safe.replaced || unsafe;
    }
    if (std::ranges::all_of(safe.fileName, [](char c) { return c == '.'; })) {
        // Also the empty name: a directory entry cannot be called "", "." or "..".
        safe.fileName.assign(std::max<std::size_t>(safe.fileName.size(), 1), '_');
        safe.replaced = true;
    }
    return safe;
}

bool RebuildsAs(std::string_view fileName, const vlxbuild::PackedName& name) { return vlxbuild::MakePackedName(fileName) == name; }

}  // namespace vlxinfo
