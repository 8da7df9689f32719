// Missing standard handles filled with /dev/null.
#include "platform/standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_codes.h"
#include "platform/posix/errno_codes.h"

namespace platform {

int FillStandardHandles(MissingHandles& missing) {
    bool* flags[] = {&missing.input, &missing.output, &missing.error};
    for (int handle = 0; handle < 3; ++handle) {
        if (fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
        *flags[handle] = true;
        // The lower handles are open, so the null device gets the lowest free number: this one.
        int opened = open("/dev/null", handle == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) return CodeFromErrno(errno);
        if (opened != handle) {
            close(opened);
            return CodeBadHandle;
        }
    }
    return 0;
}

}  // namespace platform
