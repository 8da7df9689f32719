// The three standard handles (input, output, error) as the process got them.
#pragma once

namespace platform {

// Which standard handles the process was started without.
struct MissingHandles {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Makes sure the three standard handles are open before the tool opens any file, so that no file it
// opens can take the place of one: a missing handle is opened on the null device. Gives 0, or the
// code of the failure when a missing handle cannot be filled. (On Windows a handle takes no number
// another could take, but a missing one is filled with NUL all the same.)
int FillStandardHandles(MissingHandles& missing);

}  // namespace platform
