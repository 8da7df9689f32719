// Keyboard interrupts and the signals that would otherwise end a tool without its own report.
#pragma once

namespace platform {

using InterruptAction = void (*)();

// SIGINT, SIGQUIT, SIGTERM and SIGHUP run the action (which must end the process and be
// async-signal-safe); SIGTERM or SIGHUP that the tool was started ignoring (nohup) stay ignored.
// SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file size limit shows up as a failed write.
void InstallToolHandlers(InterruptAction action);
// Gives the handling back to the system's defaults.
void RestoreSystemHandlers();
// Swaps the tool's interrupt handling and the one a child program runs under: after one exchange the
// tool ignores SIGINT and SIGQUIT (the child, started with default handling, takes them from the
// terminal), and passes SIGTERM and SIGHUP on to the child; a second exchange puts the tool's
// handlers back and, when SIGTERM or SIGHUP came meanwhile, ends the tool as an interrupt does.
void ExchangeHandlers();

}  // namespace platform
