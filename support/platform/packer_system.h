// What the compressor needs from the system beyond standard C++: its standard handles, whether standard
// error is a terminal, and the removal of its temporary output when a signal ends it.
#pragma once

namespace platform {

// Standard handles that were closed when the program started, as bits (1 << handle).
inline constexpr unsigned StandardInputClosed = 1u << 0;
inline constexpr unsigned StandardOutputClosed = 1u << 1;
inline constexpr unsigned StandardErrorClosed = 1u << 2;

// Opens /dev/null on each of handles 0, 1 and 2 that is closed, so no file opened later can take the
// place of one; returns which were closed. Also makes a closed pipe a failed write instead of a signal.
unsigned SecureStandardHandles();

// Whether standard error is a terminal (where a progress line may be drawn).
bool StandardErrorIsTerminal();

// While a temporary file is being written: SIGINT, SIGTERM, SIGHUP and SIGQUIT remove it and then end
// the process by the same signal. CreateGuarded holds those signals off while the file is made and
// named here, so no signal can fall between the two; Disarm forgets it once it is renamed or removed.
class SignalCleanup {
public:
    // Runs `create` (which makes the file and returns true when it did) with the signals held, and
    // arms the removal of `path` when it succeeded.
    template <typename Create>
    static bool CreateGuarded(const char* path, Create create) {
        Hold();
        bool made = create();
        if (made) Arm(path);
        Release();
        return made;
    }
    static void Disarm();

private:
    static void Hold();
    static void Release();
    static void Arm(const char* path);
};

}  // namespace platform
