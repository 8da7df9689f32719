// RunProgramAndWait.
#include "program_start.h"

#include "platform/signals.h"
namespace support {
// Swaps the signal handlers, runs the program to its end and swaps back; the same call does both,
// so the two must stay paired.
ProgramEnd RunProgramAndWait(std::string_view program, std::string_view first, std::string_view second) {
    platform::ExchangeHandlers();
    ProgramEnd end = platform::RunAndWait(program, first, second);
    platform::ExchangeHandlers();
    return end;
}

}  // namespace support
