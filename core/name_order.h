// The planned files in the image directory's order (ComparePackedNames), stable.
#pragma once

#include <vector>

#include "image_plan.h"

namespace vlxformat {

// Puts the files in name order; offsets stay as planned.
void SortByName(std::vector<PlannedFile>& files);

}  // namespace vlxformat
