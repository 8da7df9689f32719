// The floor for vlxbuild's whole image: the header, then every file at its planned offset with the
// zero fill between, all in 256-byte writes as the image writer makes them, and nothing else (no
// probing, no console, no planning). Usage: imagecopy [--opens] HEADER PLAN OUTPUT, where PLAN holds
// one "offset path" line per file in the order of writing and HEADER the image's first bytes.
// --opens adds the system calls vlxbuild makes per file besides its data and console: the file opened
// in each of its three phases (a stat of the name, the open, an fstat, clearing O_NONBLOCK, the
// close; the layout's open with a second fstat), and an fstat and a seek of the image after each copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t Chunk = 256;
constexpr std::int64_t Bank = 16384;
char zeros[Chunk];
char buffer[Chunk];

bool Copy(int in, int out, std::int64_t& position) {
    for (ssize_t got; (got = read(in, buffer, Chunk)) > 0; position += got) {
        if (write(out, buffer, static_cast<size_t>(got)) != got) return false;
    }
    return true;
}

bool Fill(int out, std::int64_t from, std::int64_t to) {
    for (std::int64_t left = to - from; left > 0; left -= Chunk) {
        auto count = static_cast<size_t>(left < Chunk ? left : Chunk);
        if (write(out, zeros, count) != static_cast<ssize_t>(count)) return false;
    }
    return true;
}

// A phase's look at one file as vlxbuild takes it; returns the open handle, or -1.
int OpenAsTool(const std::string& path, int fstats) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return -1;
    int in = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return -1;
    for (int count = 0; count < fstats; ++count) fstat(in, &status);
    fcntl(in, F_SETFL, O_RDONLY);
    return in;
}

bool LookAt(const std::string& path, int fstats) {
    int in = OpenAsTool(path, fstats);
    return in >= 0 && close(in) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool opens = argc == 5 && std::string(argv[1]) == "--opens";
    if (opens) ++argv, --argc;
    if (argc != 4) return 1;
    std::vector<std::pair<std::int64_t, std::string>> files;
    {
        std::ifstream plan(argv[2]);
        std::int64_t offset;
        std::string path;
        while (plan >> offset && plan.get() == ' ' && std::getline(plan, path)) files.emplace_back(offset, path);
    }
    if (opens) {
        for (const auto& file : files) {
            if (!LookAt(file.second, 1)) return 2;
        }
        for (const auto& file : files) {
            if (!LookAt(file.second, 2)) return 2;
        }
    }
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int header = open(argv[1], O_RDONLY);
    if (out < 0 || header < 0) return 2;
    std::int64_t position = 0;
    if (!Copy(header, out, position)) return 3;
    close(header);
    std::int64_t length = position;
    for (const auto& [offset, path] : files) {
        if (length < offset) {
            if (position != length && lseek(out, length, SEEK_SET) < 0) return 4;
            if (!Fill(out, length, offset)) return 3;
            length = position = offset;
        }
        if (position != offset && lseek(out, offset, SEEK_SET) < 0) return 4;
        position = offset;
        int in = opens ? OpenAsTool(path, 1) : open(path.c_str(), O_RDONLY);
        if (in < 0) return 2;
        if (!Copy(in, out, position)) return 3;
        close(in);
        if (opens) {
            struct stat status {};
            if (fstat(out, &status) != 0 || lseek(out, position, SEEK_SET) < 0) return 4;
        }
        if (position > length) length = position;
    }
    if (length % Bank != 0) {
        if (position != length && lseek(out, length, SEEK_SET) < 0) return 4;
        if (!Fill(out, length, (length / Bank + 1) * Bank)) return 3;
    }
    return close(out) == 0 ? 0 : 5;
}
