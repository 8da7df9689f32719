// Writes the 4 KiB inputs on which the best level's time is measured (small.sh): generated levels of
// the tests' kinds, runs and short repeating patterns, noise over two symbols, long copies from many
// offsets at once, and short periods with one byte of each changed.
// Usage: small <dir>
#include <cstdio>
#include <string>

#include "packer_test_data.h"

namespace {

bool Put(const std::string& name, const Bytes& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: small <dir>\n");
        return 1;
    }
    std::string dir = argv[1];
    bool ok = true;
    for (unsigned seed = 1; seed <= 40; ++seed) ok &= Put(dir + "/mixed" + std::to_string(seed), MixedBytes(4096, seed));
    int periods = 0;
    for (unsigned seed = 100000; periods < 20; ++seed) {
        Bytes bytes = PeriodChanged(seed);
        if (bytes.size() == 4096) ok &= Put(dir + "/period" + std::to_string(seed), bytes), ++periods;
    }
    for (unsigned seed = 1; seed <= 5; ++seed) ok &= Put(dir + "/noise" + std::to_string(seed), RandomBytes(4096, seed, 2));
    for (unsigned period : {1u, 4u, 8u, 64u}) ok &= Put(dir + "/pattern" + std::to_string(period), Pattern(4096, period, 3));
    if (!ok) {
        std::fprintf(stderr, "small: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
