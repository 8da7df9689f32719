// FindMember.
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

MemberMatch FindMember(const ImageHeader& header, const std::vector<ExtractItem>& items, std::string_view name) {
    MemberMatch match;
    for (const ExtractItem& item : items) {
        if (SameIgnoringCase(item.fileName, name)) match.position = item.position;
    }
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        if (position != match.position && SameIgnoringCase(TrimmedName(header.entries[position].name), name)) {
            match.others.push_back(position);
        }
    }
    // A stored name alone picks its entry only when no other entry has it.
    if (!match.position && match.others.size() == 1) {
        match.position = match.others[0];
        match.others.clear();
    }
    return match;
}

}  // namespace vlxinfo
