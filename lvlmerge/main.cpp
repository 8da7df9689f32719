// The level joiner.
#include "lvlmerge.h"
#include "tool_frame.h"

int main(int argc, char** argv) {
    StartTool(argc, argv);
    EndTool(lvlmerge::RunLvlMerge());
}
