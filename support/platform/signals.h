// Keyboard interrupts and the signals that would otherwise end a tool without its own report.
#pragma once

namespace platform {

using InterruptAction = void (*)();

// SIGINT, SIGQUIT, SIGTERM and SIGHUP run the action (which must end the process and be
// async-signal-safe); any of them that the tool was started ignoring (nohup, a background job of a
// shell without job control) stays ignored, also by a program the tool starts.
// SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file size limit shows up as a failed write.
void InstallToolHandlers(InterruptAction action);
// The tool has written its last text and chosen its status: from here the ending signals are held
// back, so the process ends with that status rather than by a signal.
void HoldEndingSignals();
// Swaps the tool's interrupt handling and the one a child program runs under: after one exchange
// the four ending signals no longer end the tool but are kept (SIGINT and SIGQUIT are the child's,
// which a terminal sends them to as well; SIGTERM and SIGHUP go on to the child); a second exchange
// puts the tool's handlers back and, when any of them came meanwhile, ends the tool as an interrupt
// does. None is lost on the way, also when it comes before the child has started or after it ended.
void ExchangeHandlers();

}  // namespace platform
