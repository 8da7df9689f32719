// Start sequence, end sequence, FatalStop.
#include "tool_frame.h"

#include <cstdlib>
#include <new>

#include "args.h"
#include "console.h"
#include "hex_text.h"
#include "platform/command_line.h"
#include "platform/console_io.h"
#include "platform/error_codes.h"
#include "platform/file_io.h"
#include "platform/signals.h"
#include "platform/standard_handles.h"
namespace support {
namespace {

// The buffered console text goes out, a failure of that write is ignored, and the ending signals are
// held back: the status is chosen, and a signal from here on must not replace it.
// The console handles stay with the process, which still writes the fatal report through them.
void RunEndSequence(std::string_view report = {}) {
    TextFile& output = StandardOutput();
    (void)TakeIoError();
    if (output.state == TextFile::State::Writing) FlushText(output);
    output.state = TextFile::State::Closed;
    StandardInput().state = TextFile::State::Closed;
    (void)TakeIoError();
    if (!report.empty()) (void)platform::WriteFully(output.handle, report.data(), report.size());
    platform::HoldEndingSignals();
}

// Runs inside the signal handler: what is buffered and not yet handed over goes out as far as the
// output takes it at once (a reader that stopped must not hold the tool), then the end.
void EndByInterrupt() {
    TextFile& output = StandardOutput();
    auto held = static_cast<std::size_t>(output.fill);
    auto sent = static_cast<std::size_t>(output.sent);
    if (output.state == TextFile::State::Writing && sent < held) {
        platform::HandOverWithoutWaiting(output.handle, output.buffer + sent, held - sent);
    }
    std::_Exit(InterruptStatus);
}

// The way out asks for no memory; should anything on it still ask and fail, the tool ends at once
// instead of running this handler again inside itself.
void EndByExhaustedMemory() {
    static bool entered = false;
    if (entered) std::_Exit(platform::CodeOutOfMemory);
    entered = true;
    FatalStop(platform::CodeOutOfMemory);
}

void Append(FatalReport& report, std::string_view text) {
    for (char c : text) report.text[report.length++] = c;
}

void AppendHexWord(FatalReport& report, std::uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        report.text[report.length++] = vlxformat::HexDigit(static_cast<std::uint8_t>(value >> shift));
    }
}

}  // namespace

void StartTool(int argc, const char* const* argv) {
    // First of all, before the tool's first system call: from here an ending signal ends the tool
    // with 255 (or stays ignored), and exhausted memory with 203.
    platform::InstallToolHandlers(EndByInterrupt);
    std::set_new_handler(EndByExhaustedMemory);
    SetArgWords(platform::CommandTail(argc, argv));
    platform::MissingHandles missing;
    int filled = platform::FillStandardHandles(missing);
    // The console goes out through the handles themselves; a C runtime stream passes bytes unchanged too.
    platform::MakeStandardStreamsBinary();
    // A console stream the tool was started without keeps no handle: every write to it fails (a bad
    // handle), and its text is written through, so the first line already fails the run.
    AttachHandle(StandardInput(), missing.input ? platform::NoHandle : platform::StandardHandle(platform::StandardStream::Input),
                 TextFile::State::Reading);
    AttachHandle(StandardOutput(), missing.output ? platform::NoHandle : platform::StandardHandle(platform::StandardStream::Output),
                 TextFile::State::Writing);
    if (missing.output) StandardOutput().isDevice = true;
    StandardOutput().console = true;
    (void)TakeIoError();
    if (filled != 0) FatalStop(filled);
}

void EndTool(int status) {
    // Console text that cannot be written makes the run a failure, also when it was the last block.
    FlushText(StandardOutput());
    CheckIo(std::source_location::current());
    RunEndSequence();
    std::_Exit(status);
}

void FatalStop(int code, std::source_location where) {
    RunEndSequence(FatalReportText(code, where).LineWithEnd());
    std::_Exit(code);
}

FatalReport FatalReportText(int code, std::source_location where) {
    FatalReport report;
    int digits = code % 1000;
    Append(report, "Runtime error ");
    for (int unit : {100, 10, 1}) report.text[report.length++] = static_cast<char>('0' + digits / unit % 10);
    Append(report, " at ");
    AppendHexWord(report, SourceFileNumber(where.file_name()));
    Append(report, ":");
    AppendHexWord(report, static_cast<std::uint16_t>(where.line()));
    Append(report, ".");
    report.text[report.length] = '\r';
    report.text[report.length + 1] = '\n';
    return report;
}

}  // namespace support
