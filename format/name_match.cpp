// FoldUpper, MatchesPattern, the name order and the device names.
#include "name_match.h"

#include <algorithm>

namespace vlxformat {

// Case is folded one byte at a time, for ASCII letters alone, and the wildcard match, the name
// order and the device check all rest on that fold, so they agree on which names are alike. None
// of the functions keeps state between calls.
unsigned char FoldUpper(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(FoldUpper(c));
    return folded;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Greedy with one step back: on a mismatch the last "*" takes one more character.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first takes nothing. A later star overwrites both saved places, because the
            // earlier one never needs to grow once the part after it has matched.
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // With "*.LEV" and "a.b.lev" the star grows from nothing to "a", fails at "b" against
            // "L", then grows to "a.b" and the rest matches.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool ComesBefore(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (FoldUpper(a[i]) != FoldUpper(b[i])) return FoldUpper(a[i]) < FoldUpper(b[i]);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // std::string_view compares its characters as unsigned bytes.
    return a < b;
}

std::size_t DeviceNameLength(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string word = FoldedName(base);
    static constexpr std::string_view Devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    bool device = std::ranges::find(Devices, word) != std::end(Devices);
    // The length test comes first so that word[3] exists, and it keeps "COM10" out.
    device = device || (word.size() == 4 && (word.starts_with("COM") || word.starts_with("LPT")) && word[3] >= '0' &&
                        word[3] <= '9');
    // The length counts bytes of the name as given, so "lpt1 .LEV" gives 4, the place just before
    // the space.
    return device ? base.size() : 0;
}

}  // namespace vlxformat
