// vlxbuild <listfile> <file.VLX>: packs the files of a build list into an image.
#include "tool_frame.h"
#include "vlxbuild.h"

int main(int argc, char** argv) {
    support::StartTool(argc, argv);
    support::EndTool(vlxbuild::RunVlxBuild());
}
