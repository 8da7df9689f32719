// The three standard handles (input, output, error) as the process got them, and the system's rules
// for the C runtime's streams on them.
#pragma once

#include <string_view>

#include "platform/file_io.h"

namespace platform {

// Which standard handles the process was started without.
struct MissingHandles {
    bool input = false;
    bool output = false;
    bool error = false;
};

// The same as bits (1 << handle), for a driver that takes them as one number.
inline constexpr unsigned StandardInputClosed = 1u << 0;
inline constexpr unsigned StandardOutputClosed = 1u << 1;
inline constexpr unsigned StandardErrorClosed = 1u << 2;
inline unsigned ClosedBits(const MissingHandles& missing) {
    return (missing.input ? StandardInputClosed : 0) | (missing.output ? StandardOutputClosed : 0) |
           (missing.error ? StandardErrorClosed : 0);
}

// Makes sure the three standard handles are open before the tool opens any file, so that no file it
// opens can take the place of one: a missing handle is opened on the null device. Notes every missing
// handle in `missing`, and gives 0, or the code of the first failure when one cannot be filled. (On
// Windows a handle takes no number another could take, but a missing one is filled with NUL all the
// same, inheritable, so that a program the tool starts finds it too.)
int FillStandardHandles(MissingHandles& missing);

// The C runtime's stdin, stdout and stderr pass every byte as it is: Windows' text mode (LF written
// as CR LF, CR LF read as LF, Ctrl-Z read as the end) is turned off; POSIX has no text mode.
void MakeStandardStreamsBinary();

// A write to a pipe that nobody reads fails (EPIPE) instead of ending the process by a signal, for a
// tool that checks its writes and reports the failure itself. (Windows has no such signal.)
void FailWritesToClosedPipes();

// True for an interactive terminal or console (where a progress line may be drawn, and where
// compressed data is refused); false for files, pipes and other devices such as /dev/null or NUL.
bool IsTerminal(StandardStream stream);

// How a tool of our own ends a line of text on its binary standard streams: LF, CR LF on Windows.
extern const std::string_view TextLineEnd;

}  // namespace platform
