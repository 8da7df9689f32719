// Preloaded into a tool by the runner (RunOptions::shrinkFile): cuts the file of that name to
// VLX_SHRINK_TO bytes just before the tool's first read of it, so that an input shrinks while the
// tool works on it at a known moment, after its size was taken. The read itself is the system's.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using ReadCall = ssize_t (*)(int, void*, size_t);
    static auto realRead = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
    static bool cut = false;
    const char* name = std::getenv("VLX_SHRINK_FILE");
    if (!cut && name != nullptr) {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char path[4096];
        ssize_t length = readlink(link, path, sizeof path - 1);
        if (length > 0) {
            path[length] = 0;
            const char* slash = strrchr(path, '/');
            if (slash != nullptr && strcmp(slash + 1, name) == 0) {
                cut = true;
                if (truncate(path, std::atol(std::getenv("VLX_SHRINK_TO"))) != 0) std::abort();
            }
        }
    }
    return realRead(fd, buffer, count);
}
