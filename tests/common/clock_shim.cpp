// Preloaded into a tool by the runner (RunOptions::clockStep): the monotonic clock moves on by
// VLX_CLOCK_STEP seconds at each reading and stands still between them, so whatever the tool times
// depends on how often it looks at the clock, never on how fast the machine runs it. Other clocks
// are the system's.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    using ClockCall = int (*)(clockid_t, timespec*);
    static auto realClock = reinterpret_cast<ClockCall>(dlsym(RTLD_NEXT, "clock_gettime"));
    static long long readings = 0;
    if (clock != CLOCK_MONOTONIC) return realClock(clock, now);
    const char* step = std::getenv("VLX_CLOCK_STEP");
    double seconds = 1000.0 + static_cast<double>(readings++) * (step != nullptr ? std::atof(step) : 0.0);
    now->tv_sec = static_cast<time_t>(seconds);
    now->tv_nsec = static_cast<long>((seconds - static_cast<double>(now->tv_sec)) * 1e9);
    return 0;
}
