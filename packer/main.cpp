// apack: compresses a level file into the compressed level format, or back with -d.
#include "cli.h"
#include "platform/packer_system.h"

int main(int argc, char** argv) {
    unsigned closed = platform::SecureStandardHandles();
    return apack::RunApack(argc, argv, closed);
}
