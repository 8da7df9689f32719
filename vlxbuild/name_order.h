// The build list in the image directory's order (vlxformat::ComparePackedNames), stable.
#pragma once

#include "build_list.h"

namespace vlxbuild {

// Puts the entries in name order; offsets stay as planned.
void SortByName(BuildList& list);

}  // namespace vlxbuild
