// Preloaded into a tool by the runner (RunOptions::shimSignal): raises a signal right after a write
// to standard output has returned, the moment at which the tool has handed text over but not yet
// noted that it has. Only a signal that is held back until the tool's count is right passes.
// With VLX_SHIM_FILE it raises the signal instead right after the first fwrite to a file whose path
// holds that text (e.g. a temporary output, while it is being written), leaving standard output alone.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool WatchesAFile() {
    const char* file = std::getenv("VLX_SHIM_FILE");
    return file != nullptr && *file != 0;
}

}  // namespace

extern "C" size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream) {
    using FwriteCall = size_t (*)(const void*, size_t, size_t, FILE*);
    static auto realFwrite = reinterpret_cast<FwriteCall>(dlsym(RTLD_NEXT, "fwrite"));
    static bool raised = false;
    size_t written = realFwrite(bytes, size, count, stream);
    // The standard streams are never the watched file, also when one is redirected to a file.
    if (raised || written == 0 || !WatchesAFile() || fileno(stream) <= STDERR_FILENO) return written;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    char path[4096];
    ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return written;
    path[length] = 0;
    if (strstr(path, std::getenv("VLX_SHIM_FILE")) == nullptr) return written;
    raised = true;
    raise(std::atoi(std::getenv("VLX_SHIM_SIGNAL")));
    return written;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    using WriteCall = ssize_t (*)(int, const void*, size_t);
    static auto realWrite = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    static int left = -1;
    ssize_t written = realWrite(fd, bytes, count);
    if (fd != 1 || written <= 0 || left == 0 || WatchesAFile()) return written;
    const char* text = std::getenv("VLX_SHIM_TEXT");
    if (left < 0) left = std::atoi(std::getenv("VLX_SHIM_COUNT"));
    if (text != nullptr && *text != 0 && memmem(bytes, static_cast<size_t>(written), text, strlen(text)) == nullptr) {
        return written;
    }
    if (--left == 0) raise(std::atoi(std::getenv("VLX_SHIM_SIGNAL")));
    return written;
}
