// The progress line under a clock the test turns: nothing in the first second, then the percentage in
// place, and a blank line at the end only when something was drawn.
#include <gtest/gtest.h>

#include "progress.h"

namespace {

struct Terminal {
    double now = 100.0;
    std::string text;
};

TEST(ApackProgress, DrawsOnlyAfterASecondAndClearsAtTheEnd) {
    Terminal terminal;
    apack::ProgressLine line([&] { return terminal.now; }, [&](std::string_view text) { terminal.text += text; });
    line.Update(10, 100);
    terminal.now += 0.99;
    line.Update(20, 100);
    EXPECT_EQ(terminal.text, "");
    terminal.now += 0.02;
    line.Update(30, 100);
    line.Update(30, 100);  // the same percentage is not drawn again
    line.Update(100, 100);
    EXPECT_EQ(terminal.text, "\rapack: 30%\rapack: 100%");
    line.Finish();
    EXPECT_EQ(terminal.text, "\rapack: 30%\rapack: 100%\r           \r");
}

TEST(ApackProgress, AShortRunLeavesNothing) {
    Terminal terminal;
    apack::ProgressLine line([&] { return terminal.now; }, [&](std::string_view text) { terminal.text += text; });
    line.Update(50, 100);
    line.Update(100, 100);
    line.Finish();
    EXPECT_EQ(terminal.text, "");
}

}  // namespace
