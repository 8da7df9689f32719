// A tool over the library for the Windows rows:
//   windows_probe blocked    prints a line (held in the console buffer, as standard output is a
//                            pipe), then waits in a read that never returns (a pipe nobody writes)
//                            while another thread plays the console and sends Ctrl-C
//   windows_probe computing  the same while it computes without any file call
//   windows_probe memory     asks for more memory than there is
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>

#include "args.h"
#include "console.h"
#include "integer_text.h"
#include "platform/win32/interrupts.h"
#include "tool_frame.h"

using namespace support;

namespace {

void SendCtrlCSoon() {
    std::thread console([] {
        Sleep(300);
        platform::OnConsoleEvent(CTRL_C_EVENT);
    });
    console.detach();
}

int RunProbe() {
    std::string command = ArgText(1);
    if (command == "memory") {
        ConsoleLine({"asking"});
        // Through the allocation function itself, so that no compiler can leave the request out; 1 EiB,
        // more than a 64-bit process can address (128 TiB), so it fails whatever memory the host has.
        void* block = ::operator new(std::size_t{1} << 60);
        ConsoleLine({"got ", DecimalText(reinterpret_cast<std::intptr_t>(block) != 0)});
        return 0;
    }
    ConsoleLine({"before"});
    SendCtrlCSoon();
    if (command == "blocked") {
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        CreatePipe(&readEnd, &writeEnd, nullptr, 0);
        TextFile pipe;
        AttachHandle(pipe, platform::Handle{reinterpret_cast<std::intptr_t>(readEnd)}, TextFile::State::Reading);
        std::string line;
        ReadTextLine(pipe, line);
    } else {
        std::atomic<unsigned long> spin{0};
        for (;;) spin.fetch_add(1, std::memory_order_relaxed);
    }
    ConsoleLine({"not interrupted"});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    StartTool(argc, argv);
    EndTool(RunProbe());
}
