// vlxinfo: shows what VLX images and joined level files hold.
#include <cstdio>

#include "command_line.h"
#include "own_tool.h"

int main(int argc, char** argv) {
    support::OwnToolStart start = support::StartOwnTool(argc, argv);
    return vlxinfo::RunVlxInfo(start.Words(), stdout, stderr, start.missing.output);
}
