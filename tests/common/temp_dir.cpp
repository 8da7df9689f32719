// Scratch directories and file bytes for the tests.
#include "temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Whole-file helpers and a scratch tree that writes and reads through them. A failed read, write
// or directory creation throws, while the final removal ignores errors.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(path.c_str(), &info) == 0;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vlxtools-XXXXXX").string();
    // mkdtemp fills in the six X in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

std::string TempDir::DeepPath(std::size_t length) const {
    const std::string step = "dddddddddd/";
    std::string path;
    // Ends with 12 to 22 characters left for the file name: for 255, 22 steps take 242, then 9 f
    // and ".bin" fill the other 13.
    while (length - path.size() >= step.size() + 12) {
        path += step;
        if (mkdir((*this / path).c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error("mkdir failed");
    }
    return path + std::string(length - path.size() - 4, 'f') + ".bin";
}

TempDir::LongNames TempDir::WriteLongNames(std::string_view extension) const {
    LongNames names{DeepPath(255), {}};
    names.whole = names.cut + std::string(extension);
    Write(names.cut, "first 255");
    Write(names.whole, "whole name");
    return names;
}

bool TempDir::Untouched(const LongNames& names) const {
    return Read(names.cut) == "first 255" && Read(names.whole) == "whole name";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // With an error_code a failed removal does not throw, which would end the program from a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}
