// StoredUnder and WrittenUnder.
#include "members.h"

#include <algorithm>

#include "name_rules.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Compares the full length, so a name that is only the beginning of another does not match.
    return std::ranges::equal(a, b, [](char x, char y) { return support::FoldUpper(x) == support::FoldUpper(y); });
}

}  // namespace

std::vector<std::size_t> StoredUnder(const ImageHeader& header, std::string_view name) {
    std::vector<std::size_t> positions;
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        // Only the stored name is trimmed; the typed one is compared as given. Repeats are all
        // kept, in directory order, so the caller can tell one match from several.
        if (SameIgnoringCase(vlxformat::TrimmedName(header.entries[position].name), name)) positions.push_back(position);
    }
    return positions;
}

std::optional<std::size_t> WrittenUnder(const ExtractionPlan& plan, std::string_view name) {
    for (std::size_t index = 0; index < plan.size(); ++index) {
        // index counts within the plan; Position turns it into the place in header.entries.
        if (SameIgnoringCase(plan.FileName(index), name)) return plan.Position(index);
    }
    return std::nullopt;
}

}  // namespace vlxinfo
