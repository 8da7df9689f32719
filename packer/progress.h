// The progress line on a terminal: the percentage done, drawn in place once the work has taken a
// second, and cleared when it ends, so a short run shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "progress_hook.h"

namespace apack {

class ProgressLine {
public:
    using Clock = std::function<double()>;                // seconds since any fixed point
    using Sink = std::function<void(std::string_view)>;  // where the line's text goes

    inline static constexpr double Delay = 1.0;

    ProgressLine(Clock clock, Sink sink);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(std::uint64_t done, std::uint64_t total);
    // Blanks the line if it was drawn.
    void Finish();
    ProgressHook Hook() {
        return [this](std::uint64_t done, std::uint64_t total) { Update(done, total); };
    }

private:
    Clock clock_;
    Sink sink_;
    double start_;
    int shown_ = -1;  // the percentage on the line, -1 while none is drawn
    std::size_t width_ = 0;
};

}  // namespace apack
