// The offscreen buffering mode, and the shell's grow-zone procedure switching a kept buffer off.
#include <gtest/gtest.h>

#include "drawing/OffscreenBuffer.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/GrowZone.h"
#include "shell/globals/ShellState.h"

namespace {

class OffscreenBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        InstallDrawingShellServices();
    }
    void TearDown() override {
        RemoveDrawingShellServices();
        ResetShellState();
    }
};

TEST_F(OffscreenBufferTest, TheModeIsSetAndAnswered) {
    EXPECT_EQ(kOffscreenModeOff, GetOffscreenBufferMode());
    EXPECT_EQ(kOffscreenModeOff, SetOffscreenBufferMode(kOffscreenModeKeep));
    EXPECT_EQ(kOffscreenModeKeep, GetOffscreenBufferMode());
    EXPECT_EQ(kOffscreenModeKeep, GetRequestedOffscreenBufferMode());
}

TEST_F(OffscreenBufferTest, TheGrowZoneSwitchesAKeptBufferOff) {
    gAppGlobalsStamp = kAppGlobalsStamp;
    for (int16_t mode : {kOffscreenModeKeep, kOffscreenModeKeepWhileUnused}) {
        SetOffscreenBufferMode(mode);
        ShellGrowZone(1000);
        EXPECT_EQ(kOffscreenModeOff, GetOffscreenBufferMode()) << mode;
    }
}

} // namespace
