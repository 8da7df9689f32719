// The file head copier's entry: start the tool, run it, end with its status.
#include "headcopy.h"
#include "tool_frame.h"

int main(int argc, char** argv) {
    support::StartTool(argc, argv);
    support::EndTool(headcopy::RunHeadCopy());
}
