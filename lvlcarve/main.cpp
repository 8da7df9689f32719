// The level pack splitter.
#include "lvlcarve.h"
#include "tool_frame.h"

int main(int argc, char** argv) {
    StartTool(argc, argv);
    EndTool(lvlcarve::RunLvlCarve());
}
