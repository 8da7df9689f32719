// apack on Windows: the wide arguments, so that every name arrives, handed on as UTF-8.
#include <filesystem>
#include <string>
#include <vector>

#include "cli.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) {
        std::u8string utf8 = std::filesystem::path(argv[i]).u8string();
        words.emplace_back(utf8.begin(), utf8.end());
    }
    std::vector<const char*> pointers;
    for (const std::string& word : words) pointers.push_back(word.c_str());
    return apack::RunApack(argc, pointers.data());
}
