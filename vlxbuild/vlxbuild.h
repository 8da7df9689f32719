// The image builder's run.
#pragma once

namespace vlxbuild {

// Reads the build list, plans, sorts and writes the image; gives the exit status.
int RunVlxBuild();

}  // namespace vlxbuild
