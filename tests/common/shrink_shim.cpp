// Preloaded into a tool by the runner (RunOptions::shrinkFile): cuts the file of that name to
// VLX_SHRINK_TO bytes just before the tool's first read of it, so that an input shrinks while the
// tool works on it at a known moment, after its size was taken. The read itself is the system's (or
// the C library's, for fread).
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Cuts the file once, at the first read of it by either call.
void CutBeforeFirstRead(int fd) {
    static bool cut = false;
    const char* name = std::getenv("VLX_SHRINK_FILE");
    if (cut || name == nullptr) return;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = 0;
    const char* slash = strrchr(path, '/');
    if (slash != nullptr && strcmp(slash + 1, name) == 0) {
        cut = true;
        if (truncate(path, std::atol(std::getenv("VLX_SHRINK_TO"))) != 0) std::abort();
    }
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using ReadCall = ssize_t (*)(int, void*, size_t);
    static auto realRead = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
    CutBeforeFirstRead(fd);
    return realRead(fd, buffer, count);
}

// The C library's stream reads reach the system without the read above, so a reader through stdio
// is cut at its first fread the same way.
extern "C" size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    using FreadCall = size_t (*)(void*, size_t, size_t, FILE*);
    static auto realFread = reinterpret_cast<FreadCall>(dlsym(RTLD_NEXT, "fread"));
    CutBeforeFirstRead(fileno(stream));
    return realFread(buffer, size, count, stream);
}
