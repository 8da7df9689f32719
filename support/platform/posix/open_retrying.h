// open(2) that a signal the tool handles cannot break off: an interrupted call is made again.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <string>

namespace platform {

inline int OpenRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace platform
