// A small program for the Windows program start tests: writes the count and the words the C
// runtime split from its command line, as UTF-8 and separated by "|", to args.txt; ends with 3.
#include <filesystem>
#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::string text = std::to_string(argc - 1);
    for (int i = 1; i < argc; ++i) {
        std::u8string word = std::filesystem::path(argv[i]).u8string();
        text += "|" + std::string(word.begin(), word.end());
    }
    std::ofstream("args.txt", std::ios::binary) << text;
    return 3;
}
