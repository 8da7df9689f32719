// Missing standard handles filled with /dev/null; the streams are binary as they are; SIGPIPE.
#include "platform/standard_handles.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_codes.h"
#include "platform/posix/errno_codes.h"

namespace platform {

const std::string_view TextLineEnd = "\n";

int FillStandardHandles(MissingHandles& missing) {
    bool* flags[] = {&missing.input, &missing.output, &missing.error};
    int failure = 0;
    for (int handle = 0; handle < 3; ++handle) {
        if (fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
        *flags[handle] = true;
        // The lower handles are open (or failed already), so the null device gets the lowest free
        // number: this one.
        int opened = open("/dev/null", handle == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) {
            if (failure == 0) failure = CodeFromErrno(errno);
        } else if (opened != handle) {
            close(opened);
            if (failure == 0) failure = CodeBadHandle;
        }
    }
    return failure;
}

void MakeStandardStreamsBinary() {}

void FailWritesToClosedPipes() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

bool IsTerminal(StandardStream stream) { return isatty(static_cast<int>(stream)) == 1; }

}  // namespace platform
