// The theme look drawing into the handler tests' world, as on Mac OS X, with box glyphs at
// size 12 and the theme call record cleared.
#pragma once

#include <kzmac/Test.h>

#include "../core/HandlerTestSupport.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/StartupValues.h"

namespace kzlooktest {

class ThemeHandlerTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        fSavedMacOSX = gRunningOnMacOSX;
        gRunningOnMacOSX = 1;
        fHandler.Setup(5);
        TextFont(3);
        TextSize(12);
        kzplat::ClearThemeCalls();
    }
    void TearDown() override {
        fHandler.Shutdown();
        gRunningOnMacOSX = fSavedMacOSX;
        HandlerTest::TearDown();
    }

    VI_Handler_MacTheme fHandler;
    uint8_t fSavedMacOSX = 0;
};

} // namespace kzlooktest
