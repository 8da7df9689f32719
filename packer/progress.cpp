/*
 * Redraws the percentage only when it changes and the delay has passed, and blanks it at the end.
 */
#include "progress.h"

#include <utility>

namespace apack {

ProgressLine::ProgressLine(Clock clock, Sink sink) : clock_(std::move(clock)), sink_(std::move(sink)), start_(clock_()) {}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return;
    int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == shown_ || clock_() - start_ < Delay) return;
    std::string text = "\rapack: " + std::to_string(percent) + "%";
    // Leaves out the carriage return, which takes no column: "apack: 7%" is 9 wide.
    width_ = text.size() - 1;
    sink_(text);
    shown_ = percent;
}

void ProgressLine::Finish() {
    if (shown_ < 0) return;
    sink_("\r" + std::string(width_, ' ') + "\r");
    shown_ = -1;
}

}  // namespace apack
