// apack: compresses a level file into the compressed level format, or back with -d.
#include <vector>

#include "cli.h"
#include "own_tool.h"

int main(int argc, char** argv) {
    support::OwnToolStart start = support::StartOwnTool(argc, argv);
    std::vector<const char*> arguments = start.Pointers();
    return apack::RunApack(static_cast<int>(arguments.size()), arguments.data(), support::ClosedBits(start.missing));
}
