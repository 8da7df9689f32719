// The removal of a temporary file when a signal ends the process that is writing it.
#pragma once

namespace platform {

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
