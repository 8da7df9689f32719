// The state a tool holds for the whole process, in one list: what it is, where it lives, who changes
// it. Everything else in support is passed by the caller. Each piece stays beside the code that
// keeps it (several are written from signal handlers and must stay in their own file's reach); this
// header names them and brings in their declarations.
//
// The pending I/O error: io_error.cpp, one int. Set by every unchecked file operation that fails
//   (SetIoError), taken and cleared by the tool (TakeIoError) or by the checked form (CheckIo).
//   StartTool clears it. While it is set, text reads and writes do nothing.
//
// The argument words: args.cpp, the whole words of the command tail. Set once by StartTool
//   (SetArgWords, from the system's command tail); read by ArgCount, ArgText and ArgName. The tools of
//   our own take their words from StartOwnTool instead and leave these empty.
//
// The console: console.cpp, the two TextFile records of StandardInput and StandardOutput, made once
//   and never freed, so the end sequence and a fatal report can still write after any destructor.
//   Attached by StartTool; written by ConsoleText, ConsoleLine and the tool's own writes; flushed by
//   EndTool; the interrupt handler in tool_frame.cpp hands over what it holds (fill and sent are
//   sig_atomic_t for that reason).
//
// The directory cache: platform/case_blind.cpp, the index of the last directory a case-blind name was
//   looked up in, with the stamp that tells when it no longer holds. Filled and refreshed by the name
//   resolution of every file operation; the tool's own creates are added to it as they happen.
//
// The signal flags: platform/<system>/signal_handlers.cpp, the interrupt action that StartTool
//   installs (InstallToolHandlers), whether the handlers are exchanged for a child program's
//   (ExchangeHandlers, by RunProgramAndWait), the child and the ending signal that came meanwhile,
//   and the hold that EndTool and FatalStop set once the status is chosen (HoldEndingSignals).
//   platform/<system>/signal_cleanup.cpp holds the one temporary file a signal removes
//   (SignalCleanup, armed and disarmed by the output files of apack and vlxinfo).
#pragma once

#include "args.h"
#include "console.h"
#include "io_error.h"
#include "platform/signal_cleanup.h"
#include "platform/signals.h"
