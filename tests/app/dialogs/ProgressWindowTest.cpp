// The progress window headless: on a terminal standard error one line is rewritten in place,
// at most every 6 ticks of the clock, and cleared at the close; on a pipe nothing is written.
// Its stop button raises the stop request until the window closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <kzmac/Test.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "PascalStrings.h"
#include "dialogs/ProgressWindow.h"
#include "shell/processes/ProcessSavedGlobals.h"

namespace {

std::string Drain(int fd) {
    std::string out;
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    fcntl(fd, F_SETFL, flags);
    return out;
}

// Opens, sets values at the ticks given (advancing the clock between them) and closes.
void RunSteps() {
    ProgressOpen(kztest::PStr("Copying"));
    ProgressSetValue(1, 10, false); // tick 0: shown
    ProgressSetValue(2, 10, false); // the same tick: not shown
    kzplat::AdvanceTicks(5);
    ProgressSetValue(3, 10, false); // 5 ticks later: not shown
    kzplat::AdvanceTicks(1);
    ProgressSetValue(4, 10, false); // 6 ticks: shown
    kzplat::AdvanceTicks(6);
    ProgressSetText(kztest::PStr("Indexing"));
    ProgressSetValue(7, 8, false); // shown, with the new title
    kzplat::AdvanceTicks(6);
    ProgressSetValue(8, 8, true); // no redraw asked
    ProgressClose();
}

class ProgressLine : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        kzplat::UseVirtualClock(true);
        gStopRequest = 0;
    }
    void TearDown() override {
        SetProgressLineDescriptor(-1);
        while (ProgressNesting() > 0)
            ProgressClose();
        gStopRequest = 0;
        kzplat::ResetForTest();
    }
};

TEST_F(ProgressLine, OnATerminalOneLineIsRewrittenAndCleared) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    SetProgressLineDescriptor(slave);
    RunSteps();
    EXPECT_EQ(Drain(master), "\r\x1b[KCopying 1 of 10 (10%)"
                             "\r\x1b[KCopying 4 of 10 (40%)"
                             "\r\x1b[KIndexing 7 of 8 (87%)"
                             "\r\x1b[K");
    close(slave);
    close(master);
}

TEST_F(ProgressLine, OnAPipeNothingIsWritten) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    SetProgressLineDescriptor(fds[1]);
    RunSteps();
    close(fds[1]);
    EXPECT_EQ(Drain(fds[0]), "");
    close(fds[0]);
}

TEST_F(ProgressLine, TheStopButtonRaisesTheStopRequestWhileTheWindowIsOpen) {
    EXPECT_FALSE(ProgressPressStop());
    EXPECT_FALSE(ProgressIsStopped());
    EXPECT_EQ(gStopRequest, 0);
    ProgressOpen(kztest::PStr("Copying"));
    EXPECT_FALSE(ProgressIsStopped());
    EXPECT_TRUE(ProgressPressStop());
    EXPECT_TRUE(ProgressIsStopped());
    EXPECT_EQ(gStopRequest, 1);
    ProgressClose();
    EXPECT_FALSE(ProgressIsStopped());
    ProgressOpen(kztest::PStr("Again"));
    EXPECT_FALSE(ProgressIsStopped());
    ProgressClose();
}

} // namespace
