// apack: compresses a level file into the compressed level format, or back with -d.
#include "cli.h"

int main(int argc, char** argv) { return apack::RunApack(argc, argv); }
