// HandOver on POSIX: ppoll with the ending signals held back.
#include "platform/console_io.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/ending_signals.h"
#include "platform/error_codes.h"
#include "platform/posix/errno_codes.h"

namespace platform {
namespace {

// The signals that end a tool; held back from its handler while a transfer is under way.
class HeldInterrupts {
public:
    HeldInterrupts() {
        sigset_t held = EndingSignalSet();
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~HeldInterrupts() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldInterrupts(const HeldInterrupts&) = delete;
    HeldInterrupts& operator=(const HeldInterrupts&) = delete;
    // Waits until the output takes bytes, with the interrupts let through meanwhile.
    int WaitWritable(int handle) const {
        if (handle < 0) return 0;  // no output at all: the write reports it
        pollfd target{handle, POLLOUT, 0};
        while (ppoll(&target, 1, nullptr, &before_) < 0) {
            if (errno != EINTR) return CodeFromErrno(errno);
        }
        return 0;
    }

private:
    sigset_t before_;
};

}  // namespace

int HandOver(Handle output, const unsigned char* block, std::size_t count, volatile std::sig_atomic_t& sent) {
    int handle = static_cast<int>(output.value);
    HeldInterrupts held;
    while (static_cast<std::size_t>(sent) < count) {
        // A regular file always reports that it takes bytes; a pipe or a terminal whose reader
        // stopped makes the tool wait here, where an interrupt can end it.
        if (int code = held.WaitWritable(handle)) return code;
        auto done = static_cast<std::size_t>(sent);
        ssize_t n = write(handle, block + done, count - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return done > 0 ? CodeDiskWriteError : CodeFromErrno(errno);
        }
        if (n == 0) return CodeDiskWriteError;
        sent = static_cast<std::sig_atomic_t>(done + static_cast<std::size_t>(n));
    }
    return 0;
}

void HandOverWithoutWaiting(Handle output, const unsigned char* block, std::size_t count) {
    int handle = static_cast<int>(output.value);
    std::size_t done = 0;
    while (done < count) {
        pollfd target{handle, POLLOUT, 0};
        if (poll(&target, 1, 0) != 1 || (target.revents & POLLOUT) == 0) return;
        ssize_t n = write(handle, block + done, count - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace platform
