// FindMembers.
#include "members.h"

#include <algorithm>

#include "stored_names.h"

namespace vlxinfo {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return Upper(x) == Upper(y); });
}

}  // namespace

std::vector<std::size_t> FindMembers(const ImageHeader& header, std::string_view name) {
    std::vector<std::size_t> exact;
    std::vector<std::size_t> folded;
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        std::string stored = TrimmedName(header.entries[position].name);
        if (stored == name) {
            exact.push_back(position);
        } else if (exact.empty() && SameIgnoringCase(stored, name)) {
            folded.push_back(position);
        }
    }
    return exact.empty() ? folded : exact;
}

}  // namespace vlxinfo
