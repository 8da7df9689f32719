// vlxinfo: shows what VLX images and joined level files hold.
#include <cstdio>

#include "command_line.h"

int main(int argc, char** argv) { return vlxinfo::RunVlxInfo({argv + (argc > 0 ? 1 : 0), argv + argc}, stdout, stderr); }
