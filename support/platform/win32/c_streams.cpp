// OpenStream on Windows: the wide path through the C runtime's wide calls (its fopen takes the ANSI
// code page). The runtime's fopen knows no "x", so exclusive creation opens with O_EXCL.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/c_streams.h"

namespace platform {

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    std::string_view wanted = mode;
    if (wanted == "wbx") {
        int fd = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) return nullptr;
        std::FILE* file = _fdopen(fd, "wb");
        if (file == nullptr) _close(fd);
        return file;
    }
    std::wstring wideMode(wanted.begin(), wanted.end());
    return _wfopen(path.c_str(), wideMode.c_str());
}

}  // namespace platform
