// Handing console text to standard output so that an interrupt can end the tool at any moment: it
// never finds a block half counted (and writes it twice), and it never waits on a reader that stopped.
#pragma once

#include <csignal>
#include <cstddef>

#include "platform/file_io.h"

namespace platform {

// Hands over bytes [sent, count) of the block, counting in sent what the output took. Interrupts are
// held back while a transfer is under way and let through only while the tool waits for the output
// to take more (a pipe nobody reads), so the interrupt action always sees an exact count. Gives 0 or
// the failure's code.
int HandOver(Handle handle, const unsigned char* block, std::size_t count, volatile std::sig_atomic_t& sent);
// For the interrupt action: writes what the output takes at once and never waits. Safe in a signal
// handler. (On Windows the interrupt is taken between transfers, on the tool's own thread.)
void HandOverWithoutWaiting(Handle handle, const unsigned char* block, std::size_t count);

}  // namespace platform
