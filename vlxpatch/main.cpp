// The image patcher's entry: start the tool, run it, end with its status.
#include "tool_frame.h"
#include "vlxpatch.h"

int main(int argc, char** argv) {
    support::StartTool(argc, argv);
    support::EndTool(vlxpatch::RunVlxPatch());
}
