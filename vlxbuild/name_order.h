// The image directory's order: by the packed names' bytes as unsigned values, stable.
#pragma once

#include "build_list.h"

namespace vlxbuild {

// 0 when equal, otherwise a - b of the first bytes that differ.
int ComparePackedNames(const PackedName& a, const PackedName& b);
void FillOrderArray(BuildList& list);
void RelinkInOrder(BuildList& list);
// Chains the same entries in name order; offsets stay as planned.
void SortByName(BuildList& list);

}  // namespace vlxbuild
