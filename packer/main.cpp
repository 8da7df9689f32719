// apack: compresses a level file into the compressed level format, or back with -d.
#include <string>
#include <vector>

#include "cli.h"
#include "platform/command_line.h"
#include "platform/packer_system.h"

int main(int argc, char** argv) {
    unsigned closed = platform::SecureStandardHandles();
    // As UTF-8 on every system, so that every name arrives.
    std::vector<std::string> words = platform::ArgumentVector(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& word : words) pointers.push_back(word.c_str());
    return apack::RunApack(static_cast<int>(pointers.size()), pointers.data(), closed);
}
