// SortByName.
#include "name_order.h"

#include <algorithm>

namespace vlxformat {

void SortByName(std::vector<PlannedFile>& files) {
    // Stable, so equal names keep their list order, as passes that never swap equal names leave them;
    // n log n, so a long list costs no more per line than a short one.
    std::stable_sort(files.begin(), files.end(), [](const PlannedFile& a, const PlannedFile& b) {
        return ComparePackedNames(a.packedName, b.packedName) < 0;
    });
}

}  // namespace vlxformat
