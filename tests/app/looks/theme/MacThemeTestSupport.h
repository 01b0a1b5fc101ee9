// What the theme look's tests share: the handler set up over a white 32-bit world, the system
// version and the two start-up flags set per case, and the recorded theme calls.
#pragma once

#include <kzmac/Appearance.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/system/SystemVersion.h"

namespace kzthemetest {

using namespace kzlooktest;

// System versions the cases run under.
constexpr int32_t kTiger = 0x1049; // the fixed version of every golden
constexpr int32_t kPanther = 0x1030;
constexpr int32_t kJaguar = 0x1020;
constexpr int32_t kPuma = 0x1010;
constexpr int32_t kClassic = 0x0922;

inline int16_t I(int32_t value) {
    return static_cast<int16_t>(value);
}

// Sets the system version and re-runs the start-up step that sets the two shell flags.
inline void UseSystemVersion(int32_t version) {
    kzplat::SetSystemVersion(version);
    ForgetSystemVersion();
    SetSystemVersionFlags();
}

class MacThemeTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        UseSystemVersion(kTiger);
        fHandler.SetupAndClearOwned(kDefaultThemeLook);
        TextFont(3);
        TextSize(12);
        kzplat::ClearThemeCalls();
    }
    void TearDown() override {
        fHandler.ShutdownAndRelease();
        UseSystemVersion(kTiger);
        HandlerTest::TearDown();
    }

    // The recorded calls of that name as their lines.
    static std::vector<std::string> Lines(const char* name) {
        std::vector<std::string> lines;
        for (const kzplat::ThemeCall& call : kzplat::ThemeCallsNamed(name))
            lines.push_back(call.Line());
        return lines;
    }
    // The calls whose name starts "DrawTheme" or "Invoke", in order.
    static std::vector<std::string> DrawingLines() {
        std::vector<std::string> lines;
        for (const kzplat::ThemeCall& call : kzplat::ThemeCalls())
            if (call.name.rfind("DrawTheme", 0) == 0 || call.name.rfind("Invoke", 0) == 0)
                lines.push_back(call.Line());
        return lines;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }

    VI_Handler_MacTheme fHandler;
};

} // namespace kzthemetest
