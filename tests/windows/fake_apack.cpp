// A fake compressor for the Windows rows, run as APACK.EXE: what it does is the first word of
// fake.txt in its current directory.
//   copy        notes "<level>|<packed>" in calls.txt and writes "P" and the level's bytes
//   exit <n>    ends with status n, writing nothing
//   interrupt   ends as Ctrl-C ends a console program
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::ifstream orders("fake.txt");
    std::string order;
    int status = 0;
    orders >> order >> status;
    if (order == "interrupt") ExitProcess(0xC000013A);
    if (order == "exit") return status;
    if (argc != 3) return 99;
    std::u8string level = std::filesystem::path(argv[1]).u8string();
    std::u8string packed = std::filesystem::path(argv[2]).u8string();
    std::ofstream("calls.txt", std::ios::app | std::ios::binary)
        << std::string(level.begin(), level.end()) << "|" << std::string(packed.begin(), packed.end()) << "\n";
    std::ifstream in(std::filesystem::path(argv[1]), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(std::filesystem::path(argv[2]), std::ios::binary) << "P" << bytes;
    return 0;
}
