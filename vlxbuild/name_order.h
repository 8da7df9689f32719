// The build list in the image directory's order (vlxformat::ComparePackedNames), stable.
#pragma once

#include "build_list.h"

namespace vlxbuild {

void FillOrderArray(BuildList& list);
void RelinkInOrder(BuildList& list);
// Chains the same entries in name order; offsets stay as planned.
void SortByName(BuildList& list);

}  // namespace vlxbuild
