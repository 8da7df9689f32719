// The floor for vlxbuild's copy: every listed file copied into one output with 256-byte reads and
// writes, nothing else. Usage: chunkcopy LIST OUTPUT (LIST holds one path a line).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 1;
    std::ifstream list(argv[1]);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return 2;
    char buffer[256];
    std::string path;
    while (std::getline(list, path)) {
        int in = open(path.c_str(), O_RDONLY);
        if (in < 0) return 3;
        for (ssize_t got; (got = read(in, buffer, sizeof buffer)) > 0;) {
            if (write(out, buffer, static_cast<size_t>(got)) != got) return 4;
        }
        close(in);
    }
    return close(out) == 0 ? 0 : 5;
}
