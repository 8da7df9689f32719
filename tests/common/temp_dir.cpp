// Scratch directories and file bytes for the tests, over the standard library only, so that the
// Windows build of the tests has them too.
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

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
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

TempDir::TempDir() {
    // A fresh name that no other test (or run) holds: create_directory says false for an existing one.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "vlxtools-";
        for (int i = 0; i < 10; ++i) name += alphabet[random() % alphabet.size()];
        fs::path candidate = fs::temp_directory_path() / name;
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            // Only the owner may enter it, as with mkdtemp.
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            path_ = candidate.generic_string();
            return;
        }
        if (error) throw std::runtime_error("cannot make a scratch directory: " + error.message());
    }
    throw std::runtime_error("no free scratch directory name");
}

std::string TempDir::DeepPath(std::size_t length) const {
    const std::string step = "dddddddddd/";
    std::string path;
    while (length - path.size() >= step.size() + 12) {
        path += step;
        std::error_code error;
        fs::create_directory(*this / path, error);
        fs::permissions(*this / path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec, error);
        if (error) throw std::runtime_error("cannot make " + path + ": " + error.message());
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
    std::filesystem::remove_all(path_, ignored);
}
