// Start sequence, end sequence, FatalStop.
#include "tool_frame.h"

#include <cstdlib>
#include <new>

#include "args.h"
#include "console.h"
#include "hex_text.h"
#include "platform/error_codes.h"
#include "platform/posix_io.h"
#include "platform/signals.h"

namespace {

constexpr int InterruptStatus = 255;

// The buffered console text goes out, a failure of that write is ignored, and the handlers go back.
// The console handles stay with the process, which still writes the fatal report through them.
void RunEndSequence(std::string_view report = {}) {
    TextFile& output = StandardOutput();
    (void)TakeIoError();
    if (output.state == TextFile::State::Writing) FlushText(output);
    output.state = TextFile::State::Closed;
    StandardInput().state = TextFile::State::Closed;
    (void)TakeIoError();
    if (!report.empty()) (void)platform::WriteFully(1, report.data(), report.size());
    platform::RestoreSystemHandlers();
}

// Runs inside the signal handler: only the raw write of what is buffered, then the end.
void EndByInterrupt() {
    TextFile& output = StandardOutput();
    std::size_t held = static_cast<std::size_t>(output.fill);
    if (output.state == TextFile::State::Writing && held > 0) (void)platform::WriteFully(output.handle, output.buffer, held);
    std::_Exit(InterruptStatus);
}

void EndByExhaustedMemory() { FatalStop(platform::CodeOutOfMemory); }

}  // namespace

void StartTool(int argc, const char* const* argv) {
    SetArgWords(CommandTail(argc, argv));
    AttachHandle(StandardInput(), 0, TextFile::State::Reading);
    AttachHandle(StandardOutput(), 1, TextFile::State::Writing);
    (void)TakeIoError();
    platform::InstallToolHandlers(EndByInterrupt);
    std::set_new_handler(EndByExhaustedMemory);
}

void EndTool(int status) {
    // Console text that cannot be written makes the run a failure, also when it was the last block.
    FlushText(StandardOutput());
    CheckIo(std::source_location::current());
    RunEndSequence();
    std::_Exit(status);
}

void FatalStop(int code, std::source_location where) {
    RunEndSequence(FatalReportText(code, where) + "\r\n");
    std::_Exit(code);
}

std::string FatalReportText(int code, std::source_location where) {
    std::string digits = std::to_string(code % 1000);
    digits.insert(0, 3 - digits.size(), '0');
    return "Runtime error " + digits + " at " + HexWord(SourceFileNumber(where.file_name())) + ":" +
           HexWord(static_cast<std::uint16_t>(where.line())) + ".";
}
