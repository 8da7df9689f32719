// The level pack splitter.
#include "lvlcarve.h"
#include "tool_frame.h"

int main(int argc, char** argv) {
    support::StartTool(argc, argv);
    support::EndTool(lvlcarve::RunLvlCarve());
}
