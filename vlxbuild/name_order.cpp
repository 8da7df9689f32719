// SortByName.
#include "name_order.h"

#include <algorithm>

namespace vlxbuild {

void SortByName(BuildList& list) {
    // Stable, so equal names keep their list order, as passes that never swap equal names leave them;
    // n log n, so a long list costs no more per line than a short one. Memory for the sort's buffer
    // that runs out ends the tool with the exhausted-memory report, as any allocation does.
    std::stable_sort(list.entries.begin(), list.entries.end(), [](const BuildEntry& a, const BuildEntry& b) {
        return vlxformat::ComparePackedNames(a.packedName, b.packedName) < 0;
    });
}

}  // namespace vlxbuild
