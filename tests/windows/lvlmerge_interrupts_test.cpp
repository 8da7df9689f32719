// Ctrl-C around the joiner's compressor on Windows: an event that comes while the tool leaves it to a
// child program is kept, and ends the tool with 255 once the tool has its handling back; one that
// comes once the tool has chosen its status leaves that status. The console's handler is called from
// a thread, as the console calls it (wine delivers no console event to a test's child).
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "platform/signals.h"
#include "platform/win32/interrupts.h"

namespace {

void EndAsInterrupted() { ExitProcess(255); }

BOOL ConsoleEventFromAThread() {
    BOOL handled = FALSE;
    std::thread console([&] { handled = platform::OnConsoleEvent(CTRL_C_EVENT); });
    console.join();
    return handled;
}

TEST(LvlMergeInterrupts, CtrlCWhileTheChildMayRunEndsTheToolOnceItsHandlingIsBack) {
    EXPECT_EXIT(
        {
            platform::InstallToolHandlers(EndAsInterrupted);
            platform::ExchangeHandlers();
            // Just before the child started, or just after it ended: the event is the tool's too.
            ConsoleEventFromAThread();
            platform::ExchangeHandlers();
            ExitProcess(0);
        },
        testing::ExitedWithCode(255), "");
}

TEST(LvlMergeInterrupts, CtrlCAfterTheLastTextLeavesTheToolItsStatus) {
    EXPECT_EXIT(
        {
            platform::InstallToolHandlers(EndAsInterrupted);
            platform::HoldEndingSignals();
            if (!ConsoleEventFromAThread()) ExitProcess(1);
            ExitProcess(7);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
