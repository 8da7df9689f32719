// The level joiner.
#include "lvlmerge.h"
#include "tool_frame.h"

// Hands over the arguments before the joiner reads them, then ends with its status.
int main(int argc, char** argv) {
    support::StartTool(argc, argv);
    support::EndTool(lvlmerge::RunLvlMerge());
}
