// A tool for the Windows interrupt rows: it prints a line (held in the console buffer, as standard
// output is a pipe), then plays the console and sends itself Ctrl-C from another thread while it
//   interrupt_probe blocked    waits in a read that never returns (a pipe nobody writes)
//   interrupt_probe computing  computes without any file call
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "args.h"
#include "console.h"
#include "platform/win32/interrupts.h"
#include "tool_frame.h"

int main(int argc, char** argv) {
    StartTool(argc, argv);
    ConsoleLine({"before"});
    std::thread console([] {
        Sleep(300);
        platform::OnConsoleEvent(CTRL_C_EVENT);
    });
    console.detach();
    if (ArgText(1) == "blocked") {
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
    EndTool(0);
}
