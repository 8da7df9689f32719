// The planned files in the image directory's order (ComparePackedNames), stable.
#pragma once

#include <algorithm>
#include <concepts>
#include <vector>

#include "image_plan.h"

namespace vlxformat {

// Puts the files in name order; offsets stay as planned. Stable, so equal names keep their list
// order, as passes that never swap equal names leave them; n log n, so a long list costs no more
// per line than a short one.
template <std::derived_from<PlannedFile> File>
void SortByName(std::vector<File>& files) {
    std::stable_sort(files.begin(), files.end(), [](const PlannedFile& a, const PlannedFile& b) {
        return ComparePackedNames(a.packedName, b.packedName) < 0;
    });
}

}  // namespace vlxformat
