// The start and end of a tool, and the fatal report.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace support {

// The statuses every tool ends with as the old tools did: too few argument words (after the usage
// lines), and a keyboard interrupt or another ending signal.
inline constexpr int UsageStatus = 1;
inline constexpr int InterruptStatus = 255;

// The start sequence: the tool's own handling of keyboard interrupts and exhausted memory ending the
// tool with 203 (before anything else), then argument words, console streams, no pending failure.
void StartTool(int argc, const char* const* argv);
// The end sequence, then the status goes to the system.
[[noreturn]] void EndTool(int status);
// The end sequence, then the report "Runtime error <ccc> at <xxxx>:<yyyy>." and the code as status.
[[noreturn]] void FatalStop(int code, std::source_location where = std::source_location::current());

// The report line, formed in place: exhausted memory is one of its causes, so it takes no memory.
struct FatalReport {
    char text[40] = {};
    std::size_t length = 0;  // the line without its CR LF, which follows it in text
    std::string_view Line() const { return {text, length}; }
    std::string_view LineWithEnd() const { return {text, length + 2}; }
};
// The location is the number of the source file, a colon and the line, four upper-case hexadecimal
// digits each.
FatalReport FatalReportText(int code, std::source_location where);
// The number of a source file, from the table of source numbers; the path may lie anywhere, only its
// end from the top of the source tree counts. A file without a row gives UnnumberedSource.
std::uint16_t SourceFileNumber(std::string_view file);
inline constexpr std::uint16_t UnnumberedSource = 0;

}  // namespace support
