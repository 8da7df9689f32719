// Preloaded into a tool by the runner (RunOptions::shimSignal): raises a signal right after a write
// to standard output has returned, the moment at which the tool has handed text over but not yet
// noted that it has. Only a signal that is held back until the tool's count is right passes.
#include <dlfcn.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    using WriteCall = ssize_t (*)(int, const void*, size_t);
    static auto realWrite = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    static int left = -1;
    ssize_t written = realWrite(fd, bytes, count);
    if (fd != 1 || written <= 0 || left == 0) return written;
    const char* text = std::getenv("VLX_SHIM_TEXT");
    if (left < 0) left = std::atoi(std::getenv("VLX_SHIM_COUNT"));
    if (text != nullptr && *text != 0 && memmem(bytes, static_cast<size_t>(written), text, strlen(text)) == nullptr) {
        return written;
    }
    if (--left == 0) raise(std::atoi(std::getenv("VLX_SHIM_SIGNAL")));
    return written;
}
